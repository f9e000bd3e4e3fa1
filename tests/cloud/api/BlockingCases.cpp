/*
 * Builds the table of expected traffic for the blocking client: each row holds a call, its route,
 * token rule and request body, then, where given, a reply, a signal and extra headers. Small
 * lambdas make the calls and bodies of the generation rows, so that such a row shows mainly the
 * arguments that decide its outcome. Many rows end after the body or the reply and list no signal.
 * A few calls are also made through a typed client laid over the blocking one, and those rows
 * expect the same request and signal as the direct call.
 */
#include "Clients.h"
#include "WireCases.h"

#include "api/AccountClient.h"
#include "api/FileClient.h"
#include "api/MediaProcessClient.h"

using test::Emitted;

namespace {

/// A typed client over the blocking client of a call of the table, which takes its client as it comes.
template <class Typed>
Typed Over(auto& http)
{
    // Typed is named by the caller, while the client's type is deduced. The result is a temporary
    // that lives only for the full expression that calls it. Each of the three rows built this way
    // repeats what a direct row expects. The search through FileClient, for instance, must escape
    // a&b #+海 just as the direct call does, with %26, %20, %23 and %2B for the characters that
    // would otherwise change the query.
    return Typed(http);
}

} // namespace

// file must be named a.png, as the FORM rows expect that name; the crash dump row also expects the
// whole path in a header. The voice list row fixes how a voice is packed into one text: fields are
// joined by commas, so the name a,b% turns into a%2Cb%25, while the address x,y at the end stays
// as it is, and an entry with just an id gives four bare commas. Id order depends on the call:
// digital human status sends {9, 2, 5} as 2, 5, 9, but voice status keeps 9, 2.
std::vector<WireCase<U7VideoHttpCall>> BlockingCases(const QString& file)
{
    using enum Token;
    using Type = U7VideoHttpCall::MediaType;
    // Reply for calls that open a session. Registration reports only U, while the password, QR
    // code and token logins report U, A and R in that order. Three different letters make a swap
    // of the two tokens visible.
    const QByteArray session = "{'data':{'uuid':'U','accessToken':'A','refreshToken':'R'}}";
    // Answers the submissions that carry a custom id. The generation signals pass on just Gen_1
    // after the code and message; the digital human signal takes both values, as 0, 5 and Gen_1,
    // with no message.
    const QByteArray echo = "{'data':{'id':5,'x-u7-custom-id':'Gen_1'}}";
    // Expected where a call is given Gen_1. The music submission needs an accept header as well
    // and so writes its own set. The value has to stay equal to the one in echo and in the
    // signals.
    const QByteArray customId = "{'x-u7-custom-id':'Gen_1'}";
    // Used by the media process submissions, whose signals read it differently: face swap and
    // scaling report 5 and P with no code or message, and erasing reports 5 alone. The erase row
    // whose input is a web address gets this reply too but lists no signal.
    const QByteArray job = "{'data':{'id':5,'processCode':'P'}}";
    const QByteArray someData = "{'data':{'k':1}}";
    const QJsonObject data{{"k", 1}};
    // The list mixes one full entry with the bare number 7, which covers an element that is not an
    // object. The same reply serves the rows of all five media types, so those rows differ in
    // their signal and not in their data.
    const QByteArray generationsData = "{'data':{'generateVideoList':[{'generateCode':'G','generateStatus':'Complete',"
                                       "'outputFile':{'previewUrl':'F'}},7]}}";
    // The 7 must become an empty entry rather than vanish, so the result stays as long as the
    // reply's list, two for two. The material search and the voice list behave otherwise and drop
    // such elements. Fields not named here keep their defaults, and the named ones must stay in
    // the order the struct declares them.
    const std::vector<AiGenerateInfo> generations{
        {.generateCode = "G", .generateStatus = "Complete", .outputFileUrl = "F"}, {}};
    // One route takes images, videos and music, and generateType in the body tells them apart, so
    // these rows rest on the body and the signal rather than on the route. The fission call adds a
    // scopeName for the model NewKling and leaves it out for the model other.
    const QString submit = "POST /aiGenerate/submitAiGenerate";
    // The five rows on this route pass media types 0 to 4. The type is absent from the expected
    // body and shows only in the signal, such as the audio one for 0 and the fission one for 4. An
    // empty code list is still sent, as an empty array.
    const QString generateInfo = "POST /aiGenerate/getUserAiGenerateInfo";
    // processType separates face swap, scaling and erasing on this route, and face swap names its
    // id fields differently from the other two. Erasing takes its ids as text: "11" and "12" are
    // sent as the numbers 11 and 12, whereas a web address is sent as text and the cover id is
    // then left out.
    const QString process = "POST /mediaProcess/submitMediaProcess";
    // Fixes the arguments that the generation rows share and leaves open the five that steer the
    // body. The callable that CALL makes is run after this lambda has returned, and ids is bound
    // to a temporary such as {}, so CALL has to keep copies of the parameters and not references
    // to them. The texts are literals, so copying their pointers is enough.
    const auto generate = [](const char* type, const char* start, const char* end, const char* frameMode,
                             const QList<int>& ids) {
        // For TextToVideo the frame mode picks the images: ReferenceFrame sends ids, even when
        // empty, and FirstLastFrame sends start and end but not ids. With no mode, start 1 and end
        // NoImage send the start alone, while start NoImage sends neither, although end is 2.
        // TextToImage leaves out start and end and sends ids only when there are some.
        // TextToImageAgent sends the start, '1', as its imageResourceIds and not the 3 from ids.
        return CALL(c.textToVideoSubmitGenerate(t, 2, "p", type, "m", "8", "16:9", "720p", "anime", start, end, "Gen_1",
                                                frameMode, ids));
    };
    // Wraps the fields of one type into the common body. params comes as bare fields, since the
    // braces are added here. The fission bodies have no generateCount and are therefore written
    // out in full.
    const auto generation = [](const QByteArray& type, const QByteArray& params) {
        // The count 2 and the prompt p have to agree with those in generate, and also with the
        // separate agent and music calls, which pass the same two values and reuse this body.
        return "{'generateCount':2,'userPrompt':'p','generateType':'" + type + "','params':{" + params + "}}";
    };
    // What TextToVideo sends of the shared arguments; the quality 720p and the style anime, which
    // generate also passes, must not turn up. The time is text, '8'. Rows append frame fields with
    // a leading comma, so this fragment must not end in one.
    const QByteArray video = "'modelName':'m','ratio':'16:9','time':'8'";
    // The TextToImage counterpart: quality and style are sent, but the time 8 is not.
    // TextToImageAgent sends neither style nor model, so its rows list their own fields.
    const QByteArray picture = "'ratio':'16:9','quality':'720p','style':'anime','modelName':'m'";
    // Goes with each TextToVideo row. generate makes the same call whatever the type, so the
    // signal's name is what shows that the client tells videos from images.
    const auto videoSubmitted = Emitted("submitImageGenerateVideoFinished", 0, "ok", "Gen_1");
    // Covers TextToImage and TextToImageAgent, the latter through both of the calls that submit
    // it. Fission and music use the same route but have signals of their own. Being const, the
    // value is copied into each row that names it.
    const auto imageSubmitted = Emitted("submitGenerateImageFinished", 0, "ok", "Gen_1");

    // clang-format off
    return {
        {CALL(c.SendPhoneVerifyCode("138")), "POST /sms/registerSendSms", Never, "{'phone':'138'}"},
        {CALL(c.PhoneCodeVerify("138", "42")), "POST /sms/checkSmsCode", Never, "{'phone':'138','code':'42'}"},
        {CALL(c.ResetPasswdWithPhone("138", "42", "SECRET")), "POST /user/resetPasswordWithPhone", Never,
         "{'phone':'138','code':'42','newPassword':'SECRET'}"},
        {CALL(c.PhonePasswordRegister("138", "42", "ann", "SECRET")), "POST /user/registerWithPhone", Never,
         "{'phone':'138','code':'42','username':'ann','password':'SECRET'}"},
        {CALL(c.PhoneVerifyLoginOrRegister("138", "42")), "POST /user/phoneLoginOrRegister", Never,
         "{'phone':'138','code':'42'}", "{'data':{'accessToken':'SECRET'}}"},
        {CALL(c.UserRegister("ann", "138", "SECRET")), "POST /user/register", Never,
         "{'username':'ann','phone':'138','password':'SECRET'}", session, Emitted("userRegister", 0, "ok", "U")},
        {CALL(c.PhonePasswordLogin("ann", "SECRET")), "POST /user/login", Never,
         "{'username':'ann','password':'SECRET'}", session, Emitted("phonePasswordLogin", 0, "ok", "U", "A", "R")},
        {CALL(c.GenerateQRCode()), "POST /wxqrlogin/generateQRCode", Never, "{}",
         "{'data':{'qrCodeUrl':'Q','sceneId':9,'ticket':'T'}}", Emitted("qrCodeGenerate", 0, "ok", "Q", 9, "T")},
        {CALL(Over<cloud::AccountClient>(c).QrCode()), "POST /wxqrlogin/generateQRCode", Never, "{}",
         "{'data':{'qrCodeUrl':'Q','sceneId':9,'ticket':'T'}}", Emitted("qrCodeGenerate", 0, "ok", "Q", 9, "T")},
        {CALL(c.QRCodeLogin(9, "T")), "POST /wxqrlogin/getUser", Never, "{'sceneId':9,'ticket':'T'}", session,
         Emitted("qrCodeLogin", 0, "ok", "U", "A", "R")},
        {CALL(c.ParvaneLogin("SECRET", "2")), "POST /user/parvaneLogin", Never, "{'token':'SECRET','version':'2'}",
         session, Emitted("parvaneLogin", 0, "ok", "U", "A", "R")},
        {CALL(c.GetCurUserInfo(t)), "POST /user/userInfo", IfNotEmpty, "{}",
         "{'data':{'uuid':'U','username':'ann','roleName':'r','profile':{'name':'Ann','avatar':'V'},'createAt':'C'}}",
         Emitted("getCurUserInfo", 0, "ok", U7VideoHttpCall::UserInfo{"U", "ann", "r", "Ann", "V", "C"})},

        {CALL(c.GetLatestVersion("1.0")), "POST /system/getWindowsAppLatestVersion", Never, "{'currentVersion':'1.0'}",
         "{'data':{'latestVersion':'2.0','latestContent':'C','latestDownloadUrl':'D','forceUpdate':true}}",
         Emitted("getLatestVersionFinished", 0, "2.0", "C", "D", true)},
        {CALL(c.GetRegisterActivity("1.0")), "POST /system/getRegisterActivity", Never, "{'appVersion':'1.0'}"},
        {CALL(c.submitFeedback(t, "好", "me", "1.0", "S")), "POST /feedback/submitFeedback", Always,
         "{'content':'好','contact':'me','appVersion':'1.0','sessionId':'S'}", "{}",
         Emitted("submitFeedbackFinished", 0, "ok")},
        {CALL(c.SubmitDumpFile(file)), "FORM /feedback/submitCrashStack", Never, "{'httptype':'41','file':['a.png']}",
         "{}", {}, "{'u7-file-path':'" + file.toUtf8() + "'}"},

        {CALL(c.GetUploadParam(file, "a.png", 5'000'000'000, "image/png", "M")), "POST /file/requestUploadDemoPost",
         Never, "{'fileName':'a.png','fileSize':5000000000,'fileMimeType':'image/png','fileMd5':'M'}",
         "{'data':{'params':{'signature':'SECRET'}}}"},
        {CALL(c.checkResourceIdValid(57)), "POST /file/checkFromResourceIdDemo?resourceId=57", Never},
        {CALL(c.GetMaterials(4, 2, 30)), "POST /material/getMaterialList", Never,
         "{'materialClassifyId':4,'pageNumber':2,'pageCount':30}"},
        {CALL(c.GetMaterialFromId(6)), "POST /material/getMaterialInfo", Never, "{'materialId':6}"},
        {CALL(c.GetTemplates(4, 2, 30)), "POST /template/getTemplateList", Never, "{'templateClassifyId':4}"},
        {CALL(c.searchMaterial("a&b #+海")),
         "GET /search/searchMaterial?q=a%26b%20%23%2B%E6%B5%B7&pageNumber=1&pageCount=24", Never, "{}",
         "{'data':{'materialList':[{'id':3,'materialName':'海','sourceFile':'S','coverImage':'C'},'x']}}",
         Emitted("searchMaterialFinished", 0, "ok",
                 std::vector<CloudMaterialInfo>{
                     {.id = 3, .title = "海", .materialName = "海", .sourceFileText = "S", .coverImageText = "C"}})},
        {CALL(Over<cloud::FileClient>(c).SearchMaterials("a&b #+海")),
         "GET /search/searchMaterial?q=a%26b%20%23%2B%E6%B5%B7&pageNumber=1&pageCount=24", Never, "{}",
         "{'data':{'materialList':[{'id':3,'materialName':'海','sourceFile':'S','coverImage':'C'},'x']}}",
         Emitted("searchMaterialFinished", 0, "ok",
                 std::vector<CloudMaterialInfo>{
                     {.id = 3, .title = "海", .materialName = "海", .sourceFileText = "S", .coverImageText = "C"}})},

        {CALL(c.AudioToStr(file, t, 2, 5, "zh", "en")), "FORM /voiceToSrt/addSrtAsync", Always,
         "{'httptype':'39','file':['a.png']}", "{'data':{'taskId':'T','trackIndex':'2','clipIndex':'5'}}",
         Emitted("submitAudioToStrFinished", 0, "T", 2, 5),
         "{'trackindex':'2','clipindex':'5','fromlang':'zh','tolang':'en'}"},
        {CALL(c.AudioToStr(file, t, 2, 5, "", "")), "FORM /voiceToSrt/addSrtAsync", Always,
         "{'httptype':'39','file':['a.png']}", "{}", Emitted("submitAudioToStrFinished", 0, "", 0, 0),
         "{'fromlang':'','tolang':null}"},
        {CALL(c.GetSrtResult("T", t, 2, 5)), "GET /voiceToSrt/getSrtResult?taskId=T&_t=N", Always},
        {CALL(c.GetSrtResults({"a", "b"}, t)), "POST /voiceToSrt/getSrtResultBatch", Always, "{'taskIds':['a','b']}"},
        {CALL(c.Translate({"a"}, "zh", "en")), "POST /text/translateList", Never,
         "{'from':'zh','to':'en','contentList':['a']}"},

        {generate("TextToImage", "1", "2", "", {}), submit, Always, generation("TextToImage", picture), echo,
         imageSubmitted, customId},
        {generate("TextToImage", "1", "2", "", {3, 7}), submit, Always,
         generation("TextToImage", picture + ",'imageResourceIds':[3,7]"), echo, imageSubmitted, customId},
        {generate("TextToImageAgent", "1", "2", "", {3}), submit, Always,
         generation("TextToImageAgent", "'ratio':'16:9','quality':'720p','imageResourceIds':'1'"), echo, imageSubmitted,
         customId},
        {generate("TextToVideo", "1", "2", "ReferenceFrame", {}), submit, Always,
         generation("TextToVideo", video + ",'frameMode':'ReferenceFrame','refImageResourceIds':[]"), echo,
         videoSubmitted, customId},
        {generate("TextToVideo", "1", "2", "FirstLastFrame", {3}), submit, Always,
         generation("TextToVideo", video + ",'frameMode':'FirstLastFrame','startImageResourceId':'1',"
                                           "'endImageResourceId':'2'"), echo, videoSubmitted, customId},
        {generate("TextToVideo", "1", "NoImage", "", {}), submit, Always,
         generation("TextToVideo", video + ",'startImageResourceId':'1'"), echo, videoSubmitted, customId},
        {generate("TextToVideo", "NoImage", "2", "", {}), submit, Always, generation("TextToVideo", video), echo,
         videoSubmitted, customId},
        {CALL(c.textToImageAgentSubmitGenerate(t, 2, "p", "1:1", "q", "2K", {"3"}, "Gen_1")), submit, Always,
         generation("TextToImageAgent", "'ratio':'1:1','quality':'q','resolution':'2K','imageResourceIds':['3']"), echo,
         imageSubmitted, customId},
        {CALL(c.imageToVideoAgentSubmitGenerate(t, "p", "1:1", "q", "NewKling", "Image", {"3"}, "Gen_1")), submit,
         Always, "{'userPrompt':'p','generateType':'TextToVideoAgent','scopeName':'VideoFission','params':{"
                 "'ratio':'1:1','quality':'q','modelName':'NewKling','refResourceType':'Image','imageResources':['3']}}",
         echo, Emitted("submitGenerateFissionImageFinished", 0, "ok", "Gen_1"), customId},
        {CALL(c.imageToVideoAgentSubmitGenerate(t, "p", "1:1", "q", "other", "Image", {}, "Gen_1")), submit, Always,
         "{'userPrompt':'p','generateType':'TextToVideoAgent','params':{"
         "'ratio':'1:1','quality':'q','modelName':'other','refResourceType':'Image','imageResources':[]}}",
         echo, Emitted("submitGenerateFissionImageFinished", 0, "ok", "Gen_1"), customId},
        {CALL(c.submitSunoAPI(t, 2, "p", "la", true, false, "pop", "Gen_1")), submit, Always,
         generation("TextToMusic", "'style':'pop','is_custom':true,'lyrics':'la','is_bgm':false"), echo,
         Emitted("submitSunoAPIFinished", 0, "ok", "Gen_1"), "{'x-u7-custom-id':'Gen_1','accept':'application/json'}"},
        {CALL(c.getUserAiGenerateInfo(t, Type(0), {"a", "b"})), generateInfo, Always, "{'generateCodes':['a','b']}",
         generationsData, Emitted("getUserAiGenerateInfoAudioFinished", 0, "ok", generations)},
        {CALL(c.getUserAiGenerateInfo(t, Type(1), {})), generateInfo, Always, "{'generateCodes':[]}", generationsData,
         Emitted("getUserAiGenerateInfoDecalFinished", 0, "ok", generations)},
        {CALL(c.getUserAiGenerateInfo(t, Type(2), {})), generateInfo, Always, "{'generateCodes':[]}", generationsData,
         Emitted("getUserAiTextGenerateInfoVideoFinished", 0, "ok", generations)},
        {CALL(c.getUserAiGenerateInfo(t, Type(3), {})), generateInfo, Always, "{'generateCodes':[]}", generationsData,
         Emitted("getUserAiImageGenerateInfoVideoFinished", 0, "ok", generations)},
        {CALL(c.getUserAiGenerateInfo(t, Type(4), {})), generateInfo, Always, "{'generateCodes':[]}", generationsData,
         Emitted("getUserAiGenerateInfoVideoFissionFinished", 0, "ok", generations)},
        {CALL(c.getUserGenerateListV2(t, "Image", 2, 30)), "POST /aiGenerate/getUserAiGenerateList", Always,
         "{'generateMediaType':'Image','pageNumber':2,'pageCount':30}"},
        {CALL(c.TextToGetUserGenerateList(t, "Music", 2, 30)), "POST /aiGenerate/getUserAiGenerateList", Always,
         "{'generateMediaType':'Music','pageNumber':2,'pageCount':30}"},
        {CALL(c.RequestDeleteAiGenerate(t, "G")), "POST /aiGenerate/deleteAiGenerate", IfNotEmpty,
         "{'generateCode':'G'}"},

        {CALL(c.submitTransferTask("V", 3'000'000'000, 3'000'000'001, "ink", true)),
         "POST /style/v1/submit_task/style_transfer", Never,
         "{'input_video_url':'V','start_time':3000000000,'end_time':3000000001,'style':'ink','is_preview':true}",
         "{'result':'R','clientId':'C'}", Emitted("submitTransferFinished", 0, "R", "ok", "C")},
        {CALL(c.getTransferTaskStatus("T")), "GET /style/v1/get_task_status/T", Never},
        {CALL(c.getTransferResult("T")), "GET /style/v1/get_result/T", Never},
        {CALL(c.getStyleList()), "POST /style/v1/get_style_list", Never, "{}", "{'styles':[{'style':'Anime','img_content':'UE5H'},3]}",
         Emitted("getStyleListFinished", 0, "ok", std::vector<TransferStyleInfo>{{"Anime", "PNG"}, {}})},

        {CALL(c.submitMediaProcessDigitalHumanSubmitGenerate("Video", 1, 2, 0, 4, "hi", "p", t, "Gen_1")),
         "POST /digitalHuman/submitGenerate", Always,
         "{'mediaType':'Video','mediaResourceId':1,'mediaCoverResourceId':2,'faceResourceId':-1,'voiceTemplateId':4,"
         "'content':'hi','prompt':'p'}",
         echo, Emitted("submitMediaProcessDigitalHumanSubmitGenerateFinished", 0, 5, "Gen_1"), customId},
        {CALL(c.fetchDigitalManStatus(t, {9, 2, 5})), "POST /digitalHuman/getGenerateInfo", Always, "{'ids':[2,5,9]}"},
        {CALL(c.getDigitalHumanPreset(2, 30)), "POST /digitalHuman/getTemplateList", Never,
         "{'pageNumber':2,'pageCount':30}"},
        {CALL(c.getUserGenerateList(t, 2, 30)), "POST /digitalHuman/getUserGenerateList", Always,
         "{'pageNumber':2,'pageCount':30}"},
        {CALL(c.RequestDeleteDigitalHuman(t, "G")), "POST /digitalHuman/deleteDigitalHumanGenerate", IfNotEmpty,
         "{'generateCode':'G'}"},
        {CALL(c.submitMediaProcessFaceTransplant("FaceTransplant", "Video", 1, 2, 3, t)), process, Always,
         "{'processType':'FaceTransplant','inputMediaType':'Video','inputMediaResourceId':1,"
         "'inputMediaCoverResourceId':2,'faceImageResourceId':3}",
         job, Emitted("submitMediaProcessFaceTransplantFinished", 5, "P")},
        {CALL(Over<cloud::MediaProcessClient>(c).SubmitFaceSwap(t, 1, 2, 3)), process, Always,
         "{'processType':'FaceTransplant','inputMediaType':'Video','inputMediaResourceId':1,"
         "'inputMediaCoverResourceId':2,'faceImageResourceId':3}",
         job, Emitted("submitMediaProcessFaceTransplantFinished", 5, "P")},
        {CALL(c.submitMediaProcessScale("SuperResolution", 1, 2, "4", t)), process, Always,
         "{'processType':'SuperResolution','inputResourceId':1,'inputCoverResourceId':2,'targetScale':'4'}", job,
         Emitted("submitMediaProcessFinished", 5, "P")},
        {CALL(c.submitEraseTask(t, "11", "12", 3, 4, {5, 6}, {7, 8}, 1)), process, Always,
         "{'processType':'VideoErase','inputResourceId':11,'inputCoverResourceId':12,'startTime':3,'endTime':4,"
         "'boxPosition':[5,6],'widgetSize':[7,8],'isSubtitles':1}",
         job, Emitted("eraseWaterMarkerTask", 5)},
        {CALL(c.submitEraseTask(t, "https://a/v", "12", 3, 4, {}, {}, 0)), process, Always,
         "{'processType':'VideoErase','inputResourceId':'https://a/v','startTime':3,'endTime':4,'boxPosition':[],"
         "'widgetSize':[],'isSubtitles':0}", job},
        {CALL(c.getMediaProcessInfo(5, t)), "POST /mediaProcess/getMediaProcessInfo", Always, "{'id':5}"},
        {CALL(c.getUserMediaProcessList(t, "VideoErase", 2, 30, 1)), "POST /mediaProcess/getUserMediaProcessList",
         Always, "{'processType':'VideoErase','pageNumber':2,'pageCount':30,'isSubtitles':1}"},
        {CALL(c.RequestDeleteMediaProcess(t, 5)), "POST /mediaProcess/deleteMediaProcess", IfNotEmpty, "{'id':5}"},

        {CALL(c.GetVoiceList(t)), "POST /aiVoice/getVoiceTemplateList", IfNotEmpty, "{'pageNumber':0,'pageCount':0}",
         "{'data':{'voiceTemplateList':[7,{'id':3,'templateName':'a,b%','templateRole':'System','readyStatus':'Ready',"
         "'language':'zh','demoVoiceResource':{'previewUrl':'x,y'}},{'id':4}]}}",
         Emitted("submitGetVoiceListFinished", 0,
                 std::vector<std::pair<int, QString>>{{3, "a%2Cb%25,System,Ready,zh,x,y"}, {4, ",,,,"}})},
        {CALL(c.RequestVoiceFromText(t, {"a", "b"}, 3, "p")), "POST /aiVoice/submitVoiceGenerate", Always,
         "{'voiceTemplateId':3,'prompt':'p','contentList':['a','b']}"},
        {CALL(c.RequestVoiceGenerateInfo(t, {9, 2})), "POST /aiVoice/getVoiceGenerateInfo", Always, "{'ids':[9,2]}"},
        {CALL(c.getAIVoiceGenerateListV2(t, 2, 30)), "POST /aiVoice/getUserVoiceGenerateList", Always,
         "{'pageNumber':2,'pageCount':30}"},
        {CALL(c.RequestDeleteVoiceGenerate(t, 5)), "POST /aiVoice/deleteVoiceGenerate", IfNotEmpty, "{'id':5}"},
        {CALL(c.createVoiceTemplate(t)), "POST /aiVoice/createVoiceTemplate", Always, "{}",
         "{'data':{'templateName':'N','templateCode':'C','sourceVoiceLongText':'L'}}",
         Emitted("submitCreateVoiceTemplateFinished", 0, "N", "C", "L")},

        {CALL(c.cormyUploadVideoToParse(file)), "FORM /analysis/api/viral/analyze-async", Never,
         "{'httptype':'64','file':['a.png']}", "{'code':200,'message':'M','data':{'task_id':'T'}}",
         Emitted("cormyVideoUploaded", true, "M", "T")},
        {CALL(c.cormyGetVideoParseStatus("T")), "GET /analysis/api/viral/task/T", Never, "{}", "{'code':200}"},
        {CALL(c.cormyCancelVideoParseTask("T")), "POST /analysis/api/viral/task/T/cancel", Never},
    };
    // clang-format on
}
