// Localized texts: keys are the source texts of the English catalogue; a key the catalogue
// lacks shows itself.
#include "platform/KTLocalized.h"

#include <gtest/gtest.h>

TEST(Localized, KeysReadTheirEnglishTextAndMissingKeysShowThemselves)
{
    ASSERT_TRUE(KTLocalized::installCatalogue());
    ASSERT_TRUE(KTLocalized::installCatalogue()) << "a second installation is harmless";
    const struct {
        const char *key;
        QString text;
    } cases[] = {
        {"LOGIN", QStringLiteral("Log In")},
        {"LOGOUT", QStringLiteral("Log Out")},
        {"OK", QStringLiteral("OK")},
        {"NO_SUCH_KEY", QStringLiteral("NO_SUCH_KEY")},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KTLocalized::string(c.key), c.text) << c.key;
}
