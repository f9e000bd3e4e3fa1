#include "shell/U7Controller.h"

#include "api/Deployment.h"
#include "editing/U7Cutter.h"

#include <utility>

U7Controller* U7Controller::U7CONTROLLER = nullptr;

U7Controller::U7Controller() : m_previewScene(U7MaterialPreview::Make(&GetCutter())), m_english(StartsInEnglish()) {}

bool U7Controller::StartsInEnglish()
{
    return deployment::Value(deployment::Setting::UiLanguage) == u"en";
}

U7Controller* U7Controller::GetU7Controller()
{
    if (!U7CONTROLLER)
        U7CONTROLLER = new U7Controller;
    return U7CONTROLLER;
}

void U7Controller::Destroy()
{
    delete std::exchange(U7CONTROLLER, nullptr);
}

U7Cutter& U7Controller::GetCutter()
{
    return U7Cutter::Instance();
}

void U7Controller::PreviewCutter(const U7Time& time)
{
    ReturnToDraft();
    GetCutter().Preview(time);
}

void U7Controller::RePreview()
{
    if (m_previewingMaterial) {
        if (!m_previewScene->IsPlaying())
            m_previewScene->Preview(m_previewScene->GetCurTime());
    } else if (!GetCutter().IsPlaying()) {
        GetCutter().Preview(GetCutter().GetCurTime());
    }
}

void U7Controller::SwitchToCutter()
{
    if (ReturnToDraft())
        GetCutter().Preview(GetCutter().GetCurTime());
}

void U7Controller::SwitchToPreview(const U7Material* material)
{
    if (!material)
        return;
    U7Cutter& cutter = GetCutter();
    if (!cutter.GetSelectTrackClips().empty())
        cutter.ClearSelection();
    if (m_previewingMaterial)
        EndMaterialPreview();

    m_previewingMaterial = true;
    cutter.StopIfPlaying();
    m_lastSwitchTime = TimeUtil::getCurTime();
    m_previewScene->SwitchPlayTo();
    m_previewScene->PreviewMaterial(material, cutter.GetPreviewSettings());
}

bool U7Controller::ReturnToDraft()
{
    m_lastSwitchTime = TimeUtil::getCurTime();
    if (!std::exchange(m_previewingMaterial, false))
        return false;
    EndMaterialPreview();
    U7Cutter& cutter = GetCutter();
    Q_EMIT cutter.mediaLengthChanged(cutter.GetTimeLength());
    cutter.SwitchPlayTo();
    return true;
}

void U7Controller::EndMaterialPreview()
{
    m_previewScene->StopPreview();
    Q_EMIT stopPreview();
}
