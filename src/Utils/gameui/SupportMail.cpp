/*
 * Builds the support mail's address and hands it to the device, with the web page as the second
 * choice.
 */
#include "Utils/gameui/SupportMail.hpp"

#include "Utils/Constants.hpp"
#include "Utils/Helpers.hpp"

#include <engine/native.hpp>

namespace gameui {

std::string supportMailAddress(const std::string& subject, const std::string& body)
{
    // Encoding keeps a "&" or "#" in the text from ending its field early.
    std::string address = "mailto:" + supportEmailString + "?subject=" + percentEncode(subject);
    if (!body.empty()) {
        address += "&body=" + percentEncode(body);
    }
    return address;
}

void openSupportMail(const std::string& subject, const std::string& body)
{
    if (!engine::native().openUrl(supportMailAddress(subject, body))) {
        engine::native().openUrl(supportUrl);
    }
}

} // namespace gameui
