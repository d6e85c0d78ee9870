// The data dictionary: the two managers through which the program reaches its one data
// file, DataFile ("Data.kvd", data_file.h).
//
// DataFileManager is the file's FileManager: it reports through AppErrors, does not
// create a missing file (CREATE 0), waits LOCKRECOVER 10 for a file another station
// holds, opens lazily and knows the one key DAT:BY_LNAME. DataRelations is its
// related-files manager: no relations, changes framed in transactions (USELOGOUT 1).
//
// SetupDictionary runs after AppErrors is set up and before the browse window;
// TeardownDictionary after the window has returned. The data file itself is opened and
// closed by the window, through DataRelations; a missing "Data.kvd" then ends the
// program with kAccessError. Main thread only.
#pragma once

#include "files/file_manager.h"
#include "files/related_files.h"

namespace quillet {

// The related-files manager of the data file, with the dictionary's own set-up.
class DataRelationsManager : public RelatedFiles {
 public:
  // Sets DataFileManager up (DataFile, AppErrors, the record buffer, CREATE 0,
  // LOCKRECOVER 10, key DAT:BY_LNAME described "Dat:By_LName"), then this object over it
  // with USELOGOUT 1 and no relations; sets both program-wide references.
  void Setup();
  // Tears DataFileManager down, then this object; clears both references.
  void Teardown() override;
};

// The two static managers, constructed on first use.
FileManager& DataFileManager();
DataRelationsManager& DataRelations();

// The program-wide references to the managers: each empty while its manager is not set up.
extern FileManager* DataFileManagerRef;
extern RelatedFiles* DataRelationsRef;

// Sets the reference to DataRelations, then runs DataRelations' set-up.
void SetupDictionary();
// DataRelations.Teardown, through its operation table.
void TeardownDictionary();

}  // namespace quillet
