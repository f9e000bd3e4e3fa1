// U7VideoApp: the doors of the asynchronous client, by area.

#include "shell/U7VideoApp.h"

#include "api/U7VideoHttpCallAsync.h"
#include "api/doors/CatalogueDoor.h"
#include "api/doors/CloudSpaceDoor.h"
#include "api/doors/ImageAgentDoor.h"
#include "api/doors/MediaJobDoor.h"
#include "api/doors/PictureTextDoor.h"
#include "api/doors/VideoTranslationDoor.h"

namespace {

// Gives the pages one door for each area of the service, each built on the shared asynchronous
// client and not on m_http.
U7VideoHttpCallAsync& Client()
{
    return *U7VideoHttpCallAsync::getInstance();
}

} // namespace

// This object keeps no door: each call builds one and returns it by value. Login refusals met by
// the shared client still reach OnLoginExpired, through the httpError connection in ConnectLogins.
cloud::ImageAgentDoor U7VideoApp::ImageAgent() const
{
    return cloud::ImageAgentDoor(Client());
}

cloud::PictureTextDoor U7VideoApp::PictureTexts() const
{
    return cloud::PictureTextDoor(Client());
}

cloud::MediaJobDoor U7VideoApp::MediaJobs() const
{
    return cloud::MediaJobDoor(Client());
}

cloud::VideoTranslationDoor U7VideoApp::VideoTranslation() const
{
    return cloud::VideoTranslationDoor(Client());
}

cloud::CloudSpaceDoor U7VideoApp::CloudSpace() const
{
    return cloud::CloudSpaceDoor(Client());
}

cloud::CatalogueDoor U7VideoApp::Catalogues() const
{
    return cloud::CatalogueDoor(Client());
}
