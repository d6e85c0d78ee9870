#include "app/dictionary.h"

#include "app/data_file.h"
#include "app/program_objects.h"
#include "files/file_registry.h"

namespace quillet {

FileManager* DataFileManagerRef = nullptr;
RelatedFiles* DataRelationsRef = nullptr;

// The managers outlive nothing they refer to: the file, its record and the registry are
// made first, so that at the program's end they are destroyed after the managers.
FileManager& DataFileManager() {
  static FileManager& manager = []() -> FileManager& {
    RegisteredFileManagers();
    DataFile();
    static FileManager made;
    return made;
  }();
  return manager;
}

DataRelationsManager& DataRelations() {
  static DataRelationsManager& relations = []() -> DataRelationsManager& {
    DataFileManager();
    static DataRelationsManager made;
    return made;
  }();
  return relations;
}

void DataRelationsManager::Setup() {
  FileManager& manager = DataFileManager();
  manager.Setup(DataFile(), AppErrors());
  manager.BUFFER = RecordBufferRef{&DataRecordBuffer(), &DataFile().layout(), sizeof(DataRecord)};
  manager.CREATE = 0;
  manager.LOCKRECOVER = 10;
  manager.DeclareKey(DataByLname(), 0, kByLnameDescription);
  DataFileManagerRef = &manager;
  RelatedFiles::Setup(manager, true);
}

void DataRelationsManager::Teardown() {
  DataFileManager().Teardown();
  DataFileManagerRef = nullptr;
  RelatedFiles::Teardown();
  DataRelationsRef = nullptr;
}

void SetupDictionary() {
  DataRelationsRef = &DataRelations();
  DataRelations().Setup();
}

void TeardownDictionary() {
  if (DataRelationsRef != nullptr) DataRelationsRef->Teardown();
}

}  // namespace quillet
