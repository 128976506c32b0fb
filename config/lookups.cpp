// Lookups from a name read in the configuration file to the table's own entry. Each walks its
// table from the start and takes the first entry equal to the name with ASCII letters folded.
#include "config/config.h"

// The byte with an ASCII capital letter made small.
static char FoldedByte(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Row of the first entry of table equal to name, -1 when none. Rows whose first byte differs
// are passed over without the full comparison.
static int32_t FindInTable(const char* const* table, int count, const char* name)
{
    if (name == nullptr)
        return -1;
    const char first = FoldedByte(name[0]);
    for (int row = 0; row < count; ++row)
        if (FoldedByte(table[row][0]) == first && IniNamesEqual(table[row], name))
            return row;
    return -1;
}

int32_t FindGameFunction(const char* name)
{
    return FindInTable(GameFunctionNames, GameFunctionCount, name);
}

const char* FindKeyName(const char* name)
{
    const int32_t row = FindInTable(KeyNames, KeyNameCount, name);
    return row < 0 ? "" : KeyNames[row];
}

int32_t FindAnalogAxis(const char* name)
{
    return FindInTable(AnalogAxisNames, AnalogAxisCount, name);
}
