// ANSI decoding, the environment and the system folder through the Windows layer.
#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/environment.h"
#include "platform/win32/system_views.h"
#include "platform/win32/unicode.h"

namespace vexmoor::test {
namespace {

using win32::decode_ansi;

// Wine takes the ANSI code page from the Unix locale: the default run has 1252, where every
// byte decodes.
TEST(AnsiDecoding, WesternCodePageDecodesToUtf8)
{
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(decode_ansi(""), "");
    EXPECT_EQ(decode_ansi("caf\xE9\r\nna\xEFve"), "caf\xC3\xA9\r\nna\xC3\xAFve");
}

// Registered a second time with LC_ALL=ja_JP.UTF-8, which gives code page 932: there a lead
// byte without its trail byte is not text.
TEST(AnsiDecodingJapanese, InvalidBytesDecodeToNothing)
{
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    EXPECT_EQ(decode_ansi("\x82\xA0"), "\xE3\x81\x82");  // HIRAGANA LETTER A
    EXPECT_EQ(decode_ansi("\x81"), std::nullopt);
    EXPECT_EQ(decode_ansi("name\r\n\x81"), std::nullopt);
}

TEST(Environment, VariablesReadBackAsSetAndUnsetOnesAreNothing)
{
    const std::string values[] = {
        "Administrator",
        "J\xC3\xBCrgen \xE6\x97\xA5",
        std::string(5000, 'v'),  // past any first guess of a buffer size
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value.substr(0, 20));
        SetEnvironmentVariableW(L"VEXMOOR_TEST_VALUE", win32::widen(value).c_str());
        EXPECT_EQ(win32::environment_variable("VEXMOOR_TEST_VALUE"), value);
    }
    // Set but empty is not the same as unset.
    SetEnvironmentVariableW(L"VEXMOOR_TEST_VALUE", L"");
    EXPECT_EQ(win32::environment_variable("VEXMOOR_TEST_VALUE"), "");
    SetEnvironmentVariableW(L"VEXMOOR_TEST_VALUE", nullptr);
    EXPECT_EQ(win32::environment_variable("VEXMOOR_TEST_VALUE"), std::nullopt);
}

TEST(SystemFolder, HoldsWindowsTools)
{
    const std::string folder = win32::system_folder();
    EXPECT_NE(GetFileAttributesW(win32::widen(folder + "\\cmd.exe").c_str()), INVALID_FILE_ATTRIBUTES) << folder;
}

}  // namespace
}  // namespace vexmoor::test
