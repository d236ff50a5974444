#pragma once

#include <QString>

// Texts shown to users by key ("LOGIN"): the key is the source text of Qt's translation
// system, and the English catalogue supplies the words.
namespace KTLocalized {
// The text of the key in the installed catalogue; the key itself when it has none.
QString string(const char *key);
// Installs the English catalogue on the application object once; false when it cannot load.
bool installCatalogue();
}
