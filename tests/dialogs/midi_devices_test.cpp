// The system's MIDI functions: loaded from the library in the system folder, or not at all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "dialogs/midi_devices.h"

namespace {

// The folder of the module that holds code at address, in lower case ("" when none does).
std::wstring ModuleFolder(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return L"";
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring folder = path;
    folder.resize(folder.find_last_of(L'\\') == std::wstring::npos ? 0 : folder.find_last_of(L'\\'));
    CharLowerW(folder.data());
    return folder;
}

// The system folder in lower case.
std::wstring SystemFolder()
{
    wchar_t path[MAX_PATH] = L"";
    GetSystemDirectoryW(path, MAX_PATH);
    CharLowerW(path);
    return path;
}

// A library that is missing, or that lacks the functions, gives neither function, so the list is
// empty as with no devices; the real one comes from the system folder.
TEST(MidiDevicesTest, FunctionsComeFromTheSystemFolderOrNotAtAll)
{
    struct Case { const wchar_t* library; bool found; };
    constexpr Case cases[] = {
        {L"winmm.dll", true},
        {L"no-such-multimedia.dll", false},
        {L"kernel32.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "library " << c.library);
        const MidiFunctions functions = LoadMidiFunctions(c.library);
        EXPECT_EQ(functions.countDevices != nullptr, c.found);
        EXPECT_EQ(functions.deviceCaps != nullptr, c.found);
        if (c.found) {
            EXPECT_TRUE(ModuleFolder(reinterpret_cast<const void*>(functions.countDevices)) == SystemFolder());
        }
    }
}

}  // namespace
