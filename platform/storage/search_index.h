// The search index of a data file: a trigram index over chosen text fields, kept by the
// driver in the file itself, so that a filter asking for a text anywhere in a field (or
// at its start, or the whole field) finds its records without reading the others.
// Internal to the storage library.
//
// On this machine each searched field has an FTS5 table "kvd_search_<column>" with the
// trigram tokenizer over the records table's column (external content: the index holds
// no copy of the texts), written by the driver in the same transaction as every add,
// rewrite and delete (its connections run no triggers). On a server each searched field
// has a GIN index "<file>#s_<column>" with pg_trgm's operator class over the field folded
// to capitals as the runtime folds them; the server keeps it itself.
//
// The index only narrows what is read: every record read through it is still judged by
// the whole filter, so a result is exactly the filter's. It ignores case more broadly than
// the runtime (Unicode's folding), never more narrowly, so no record that passes is missed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/record_layout.h"
#include "platform/storage/expression.h"
#include "platform/storage/file_decl.h"

namespace qor::storage {

// Fewest characters of a text the trigram index can find; shorter texts are not looked up.
inline constexpr std::size_t kSearchShortest = 3;

// What a filter requires of one text field: its stored value (the field without trailing
// blanks) holds `text`, ignoring case.
struct SearchTerm {
  int field = 0;     // 1-based
  std::string text;  // Windows-1252, without trailing blanks, not empty
  // True when the condition is exactly "holds `text`" (INSTRING), "begins with `text`"
  // (SUB) or "is `text`" (=), with case folded as the runtime folds it when `folded`: a
  // count may then count it in SQL (SqlCondition) instead of reading the records.
  enum class Kind { Contains, Begins, Equals };
  Kind kind = Kind::Contains;
  bool folded = false;
  bool exact = false;
};

// The terms of the conditions that `filter` joins by AND at its top, of the shapes
// INSTRING('t', F, 1, 1) <> 0, SUB(F, 1, n) = 't' and F = 't', with F a text field or
// UPPER of one. `allExact` is set when every condition of the filter is such a term and
// each is exact (the filter is then the conjunction of the terms).
std::vector<SearchTerm> SearchTermsOf(const RecordLayout& layout, const ExprNode& filter, bool& allExact);

// Whether `term` is answered from a search index over `searchFields` (the field has one,
// and the text is long enough for trigrams).
bool AnsweredByIndex(const std::vector<int>& searchFields, const SearchTerm& term);

// Whether field `n` is a text field (the only kind a search index can cover).
bool IsSearchableField(const RecordLayout& layout, int n);

// The fields a new file of `decl` gets a search index over: its searchFields that are texts.
std::vector<int> NewFileSearchFields(const FileDecl& decl);

// The SQL that holds exactly when `term` does, on `value` (the field's column, or it folded
// as the runtime folds it when term.folded), with `position` the engine's function that
// finds a text in another ("instr", "strpos"); `parameter` gets the one parameter's value.
std::string ExactTermSql(const SearchTerm& term, const std::string& value, const char* position,
                         std::string& parameter);

// The FTS5 query that finds the records whose column holds `text`: one phrase of the text
// folded (collation.h), as the search tables hold the texts, in UTF-8: a field that holds
// the text, or whose fold holds it, has a fold that holds the phrase (the fold goes
// character by character), so the index finds every record the condition passes.
std::string TrigramPhrase(const std::string& text);

// The name of the SQLite search table of a field's column (its unquoted name).
std::string SearchTableName(const std::string& column);

}  // namespace qor::storage
