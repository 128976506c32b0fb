// One run of SimpleIni as a program meets it, for the benchmark's one-shot table: load the file,
// set one value, save it to the output path (SimpleIni does not sync), end.
//   simpleini_once FILE OUT
#include <cstdio>

// SimpleIni on plain bytes, as the store takes them; its members come compiled in its library.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: simpleini_once FILE OUT\n");
        return 2;
    }
    CSimpleIniA ini;
    if (ini.LoadFile(argv[1]) < 0) {
        return 1;
    }
    ini.SetValue("Bench", "Changed", "1");
    return ini.SaveFile(argv[2], false) < 0 ? 1 : 0;
}
