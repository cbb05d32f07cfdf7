#pragma once
// The bytes of index entries: each key column's value turned into bytes that compare, byte by
// byte, in the order Jet sorts the values (text in the "General" sort order).

#include <string_view>

#include "jet/Database.h"

namespace wevo::jet {

// Appends the part of an index key that one column contributes: a flag byte (NULL or not,
// ascending or descending), then the value's sort bytes. Throws FormatError (German) for a value
// the writer cannot encode, e.g. a text character outside the Basic Multilingual Plane.
void appendIndexKey(Bytes& key, const Column& column, const Value& value, bool ascending);

// The sort bytes of a text in the General sort order, without the flag byte (ascending).
Bytes generalSortKey(std::u16string_view text);

// UTF-8 to UTF-16 code units; throws FormatError for bytes that are no UTF-8.
std::u16string utf16(std::string_view utf8);
// UTF-16 code units to UTF-8 (a lone surrogate becomes U+FFFD).
std::string utf8(std::u16string_view utf16);

}  // namespace wevo::jet
