#pragma once
// Writing to the developers: a prepared mail to the support address, or the support web page when the device
// cannot show one.

#include <string>

namespace gameui {

// The subject of the mail the menu and the settings' support page write.
inline constexpr const char* kGameMailSubject = "Vorlune";

// The "mailto:" address of the support mail with the subject and, when given, the body.
std::string supportMailAddress(const std::string& subject, const std::string& body = {});

// Hands the support mail to the device's mail program; when nothing opens it, the support web address opens.
void openSupportMail(const std::string& subject, const std::string& body = {});

} // namespace gameui
