// The numbered properties of files, keys and views that the runtime answers through
// FILE_GET_PROPERTY, FILE_SET_PROPERTY and KEY_GET_PROPERTY. Values are texts; flags read
// "1" or "0"; references read as numbers (a key's number in its file, a file's label()).
#pragma once

namespace qor::prop {

// Files.
inline constexpr int CurrentKey = 29440;    // number of the key the file reads by; "0": the file's own order
inline constexpr int Transaction = 29441;   // set to 1: take part in the next transaction (LOGOUT)
inline constexpr int Watched = 29444;       // the current record was read with a watch
inline constexpr int Held = 29445;          // the current record is held by this station
inline constexpr int DataVersion = 29446;   // a number that changes when another station commits a change (read only)
inline constexpr int MemoCount = 29457;     // number of memo parts
inline constexpr int FieldCount = 29458;    // number of fields of the record
inline constexpr int FileName = 29462;      // the file's name as shown (a server URI without its password)
inline constexpr int FieldLabel = 29463;    // index n: the label of field n ("DAT:LNAME")
inline constexpr int ThreadedFile = 31893;  // a separate instance per thread: KORVANTE answers "0"
inline constexpr int MemoPart = 31935;      // index -i: memo part i as text (readable and writable)

// Keys.
inline constexpr int KeyComponents = 29466;          // number of components
inline constexpr int KeyDuplicates = 29467;          // duplicates allowed
inline constexpr int KeyLabel = 29468;               // the key's label ("DAT:BY_LNAME")
inline constexpr int KeyNoCase = 29469;              // texts compare ignoring case
inline constexpr int KeyPrimary = 29470;             // the file's primary key
inline constexpr int KeyComponentField = 29471;      // index i: field number of component i
inline constexpr int KeyComponentAscending = 29472;  // index i: component i ascends

// Views.
inline constexpr int ViewFileCount = 29477;  // number of files of the view (its primary file: 1)
inline constexpr int ViewFile = 29478;       // index i: label() of the view's i-th file
inline constexpr int ViewFilter = 31928;     // the filter expression (readable and writable)
inline constexpr int ViewOrder = 31974;      // the order expression (readable and writable)

}  // namespace qor::prop
