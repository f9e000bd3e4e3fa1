/*
 * Builds the table of expected traffic for the asynchronous client, with one or more rows for a
 * call. A row pairs the call with its route, its token rule and the request body, and may go on
 * with a canned reply, the signal that has to follow and extra request headers. Fragments that
 * several rows share are built first and then spliced in, so a change to one moves every row that
 * uses it. Some rows repeat a route with other arguments or another status in the reply, to pin
 * down how the client branches. The JSON is written with single quotes in place of double ones.
 */
#include "Clients.h"
#include "WireCases.h"

using test::Emitted;

// file is the upload for the FORM rows and has to be named a.png, since their bodies expect that
// name. Given {file, "", file}, the body lists a.png twice: the empty path is skipped and the
// duplicate is kept. Unset arguments differ by call: a parent of -1 and an empty file type go out
// as null, while an empty user name or template name drops its field. The braces fill the vector
// through an initializer list, which copies the rows, so whatever a row holds must be copyable.
std::vector<WireCase<U7VideoHttpCallAsync>> AsyncCases(const QString& file)
{
    using enum Token;
    // Headers expected of the two submissions that take a caller's id. The same Gen_1 stands in
    // the call's last argument, in the reply and in the signal's last value, so all these places
    // have to change together.
    const QByteArray customId = "{'x-u7-custom-id':'Gen_1'}";
    // Matches the arguments 2 and 30, which differ, so a swap of page and size would show. It fits
    // only calls that send nothing but paging: a list that also sends a group type or process type
    // spells out its own body, and the cloud file list names these fields page and pageSize.
    const QByteArray secondPage = "{'pageNumber':2,'pageCount':30}";
    // Shared by the translate and erase submissions, which both have to report 5 and P. It holds
    // no code or message, yet their signals expect 0 and ok. A reply that sets both to null, as
    // for title generation, is expected to give 0 and an empty text instead.
    const QByteArray job = "{'data':{'id':5,'processCode':'P'}}";
    // One reply serves three list rows, and the signal follows the call: the translate list,
    // VideoErase and FaceTransplant each have their own. The ids run 12, then 5, so a client that
    // sorted them by number would fail these rows.
    const QByteArray jobList = "{'data':{'mediaProcessList':[{'id':12},{'id':5}]}}";
    // The numeric ids have to come out as text and in the order of the reply, not as numbers.
    const QStringList jobIds{"12", "5"};

    // Serves four of the five category rows; the type Default goes to a template route and writes
    // that out itself. On this route Audio and Voice are both sent as classifyType Voice, while
    // Video and Sticker are sent unchanged.
    const QString categories = "POST /material/getMaterialClassifyList";
    // The leading 'x' is not an object and must be dropped: two elements go in and the signal
    // carries one category. Without such a stray element the rows would no longer cover that.
    const QByteArray category = "['x',{'id':1,'classifyType':'T','classifyName':'N'}]";
    // The material route nests the array under materialClassifyList. The template row wraps the
    // same array under templateClassifyList and expects the same parsed result, which is why the
    // array is kept apart from its wrapper.
    const QByteArray categoryList = "{'data':{'materialClassifyList':" + category + "}}";
    // name is what the signal reports, which need not be the type the call was given: Audio and
    // Voice both come back as Audio, Sticker as Decal and Default as Template.
    const auto categoriesOf = [](const QString& name) {
        // The name sits where signals such as getCloudFontListFinished carry the message ok. The
        // vector's element type is deduced from its one MaterialClassifyInfo, whose values come
        // from id, classifyType and classifyName in that order.
        return Emitted("getMaterialsTypeFinished", 0, name, std::vector{MaterialClassifyInfo{1, "T", "N"}});
    };

    // A run of fields without enclosing braces, so it is valid only when spliced into an object,
    // as task and taskDetail do. The four ids all differ, which shows the level an id is read
    // from: in a list row the input id is 2, from the inner image, but the output id is 3, from
    // the outer entry.
    const QByteArray pictures =
        "'inputs':[{'id':1,'image':{'id':2,'previewUrl':'I'}}],"
        "'outputs':[{'id':3,'image':{'id':4,'previewUrl':'O'},'imageCover':{'previewUrl':'C'}}]";
    // One list entry, used in the flat list and again inside a group. Its resolution splits at the
    // star into 800 and 600. The flat list's second entry has 1*2*3, which is not a pair, and
    // expects 1024 and 1080 in its place. The time stamp is larger than a 32-bit integer can hold,
    // so a client that narrowed it would fail.
    const QByteArray task = "{'id':5,'createAtStamp':1700000000000,'taskStatus':'S','userPrompt':'p','outputCount':6,"
                            "'resolution':'800*600','inputCover':{'previewUrl':'V'}," +
                            pictures + "}";
    // What task must parse to, given by position, so the values have to follow the order of the
    // struct's fields. The four lists at the end are input ids, input addresses, output ids and
    // output addresses. The cover address C from pictures has no place here; only the finished
    // task detail expects it.
    const PictureAgentTaskList taskRow{5, 1700000000000, "S", "p", 6, 800, 600, "V", {2}, {"I"}, {3}, {"O"}};
    // Varies the status and keeps all else fixed, so a difference between the Complete and Error
    // rows can come only from the status. It captures pictures by reference, which holds because
    // it is called while the table is being built, before this function returns.
    const auto taskDetail = [&](const QByteArray& status) {
        // With Complete the signal carries the addresses I, O and C. With Error the three lists
        // are empty although the reply still holds the pictures, so the client has to go by the
        // status and not by what it finds. taskProgress is the text '40' here and must come out as
        // the number 40.
        return "{'data':{'imageAgent':{'id':5,'taskStatus':'" + status +
               "','createAtStamp':1700000000000,'taskProgress':'40','taskStatusText':'X'," + pictures + "}}}";
    };

    // One job entry for both forms of the progress call. With the flag true, the request sends
    // only the first id, 7 of {7, 8}, and the reply holds a single entry under mediaProcessInfo.
    // With false, it sends both ids and the reply holds an array under mediaProcessInfos.
    const auto translation = [](const QByteArray& status) {
        // Each address is a different word, so the rows show which ones are read. The single form
        // expects just the id, the source subtitle and its status S; even the job status stays
        // empty and the progress 0. The batch form leaves those two subtitle fields empty. There,
        // Complete fills video, cover, input, target and voice, while InProgress fills only video
        // and cover of these.
        return "{'id':7,'processStatus':'" + status + "','processProgress':'40','processErrorMessage':'E'," +
               "'videoTranslate':{'sourceSrt':{'taskStatus':'S','resultSrt':{'previewUrl':'source'}},"
               "'targetSrt':{'resultSrt':{'previewUrl':'target'}},'resultVideoMedia':{'previewUrl':'video'},"
               "'resultVideoCover':{'previewUrl':'cover'},'inputVideoMedia':{'previewUrl':'input'},"
               "'voiceGenerateRelations':[{'voiceGenerate':{'resultVoice':{'previewUrl':'voice'}}}]}}";
    };
    // Reply to an image erase query. Both output addresses are present whatever the status, so the
    // status alone decides what the signal may carry.
    const auto cutOut = [](const QByteArray& status) {
        // Complete yields O and I; InProgress yields two empty texts from the same media. Unlike
        // in the translate and picture tasks, the progress stays text: '40' is expected as "40",
        // not as a number.
        return "{'data':{'id':5,'processStatus':'" + status + "','processProgress':'40'," +
               "'imageErase':{'outputMedia':{'previewUrl':'O'},'outputMediaInvert':{'previewUrl':'I'}}}}";
    };

    // clang-format off
    return {
        {CALL(c.getCloudSpaceBasicInfo(t, -1)), "POST /cloudSpace/getSpaceBasicInfo", IfNotEmpty, "{'spaceId':null}",
         "{'data':{'id':1,'spaceName':'N','spaceCode':'C','spaceType':'T','spaceStatus':'S','isDefault':true,"
         "'createAt':'D','createAtStamp':1700000000000,'spaceMaxSize':9000000000,'spaceUsedSize':4000000000,"
         "'spaceAvailableSize':5000000000,'usagePercent':44.5,'fileCount':2}}",
         Emitted("getCloudSpaceBasicInfoFinished", 0, "ok", CloudSpaceBasicInfo{1, "N", "C", "T", "S", true, "D",
                 1700000000000, 9000000000, 4000000000, 5000000000, 44.5, 2})},
        {CALL(c.getCloudFileList(t, 3, 2, 30, true, "Video")), "POST /cloudFile/getFileList", IfNotEmpty,
         "{'parentId':3,'page':2,'pageSize':30,'flatten':true,'fileInnerType':'Video'}",
         "{'data':{'list':[1,{'id':1,'fileName':'N','fileCode':'C','fileType':'T','fileInnerType':'I','isFolder':true,"
         "'folderPath':'P','fileStatus':'S','createAtStamp':1700000000000,'updateAtStamp':1700000000001,"
         "'fileResource':{'id':2,'resourceName':'r','fileName':'n','fileType':'t','fileSize':'9','fileFullPath':'p',"
         "'fileStatus':'s','mediaDuration':'8','previewUrl':'u','mediaMetaData':{'width':4,'height':3,'duration_ms':5}},"
         "'thumbResource':{'id':6}}],'pagination':{'page':2,'pageSize':30,'total':31,'totalPages':3},"
         "'statistics':{'totalCount':32,'folderCount':7,'fileCount':25}}}",
         Emitted("getCloudFileListFinished", 0, "ok", CloudFileListResult{
             {{1, "N", "C", "T", "I", true, "P", "S", 1700000000000, 1700000000001,
               {2, "r", "n", "t", "9", "p", "s", "8", "u", 4, 3, 5}, {6, "", "", "", "", "", "", "", "", 0, 0, 0}}},
             2, 30, 31, 3, 32, 7, 25})},
        {CALL(c.getCloudFileList(t, -1, 1, 50, false, "")), "POST /cloudFile/getFileList", IfNotEmpty,
         "{'parentId':null,'page':1,'pageSize':50,'flatten':false,'fileInnerType':null}", "{}",
         Emitted("getCloudFileListFinished", 0, "ok", CloudFileListResult{{}, 0, 0})},
        {CALL(c.createCloudFile(57, t, 3, -1)), "POST /cloudFile/createFile", IfNotEmpty,
         "{'parentId':3,'resourceId':57,'spaceId':null}", "{'data':{'newId':8}}",
         Emitted("createCloudFileFinished", 0, "ok", 8)},
        {CALL(c.createCloudFolder("夹", t, -1)), "POST /cloudFile/createFolder", IfNotEmpty,
         "{'folderName':'夹','parentId':null}", "{'data':{'newId':8}}",
         Emitted("createCloudFolderFinished", 0, "ok", 8)},
        {CALL(c.deleteCloudFile(8, t)), "POST /cloudFile/deleteFile", IfNotEmpty, "{'id':8}",
         "{'data':{'success':true}}", Emitted("deleteCloudFileFinished", 0, "ok", true)},
        {CALL(c.moveCloudFile(8, 3, t)), "POST /cloudFile/moveFile", IfNotEmpty, "{'id':8,'targetId':3}",
         "{'data':{'success':true}}", Emitted("moveCloudFileFinished", 0, "ok", true)},
        {CALL(c.renameCloudFile(8, "N", t)), "POST /cloudFile/renameFile", IfNotEmpty, "{'id':8,'fileName':'N'}", "{}",
         Emitted("renameCloudFileFinished", 0, "ok")},

        {CALL(c.getCloudFontList()), "POST /font/getFontList", Never, "{}",
         "{'data':[{'id':1,'fontName':'N','languages':'zh,en','fontImage':{'previewUrl':'I'},"
         "'fontFile':{'previewUrl':'F'}}]}",
         Emitted("getCloudFontListFinished", 0, "ok", std::vector{CloudFontInfo{1, "N", "I", "F", {"zh,en"}}})},
        {CALL(c.getMaterialsType("Video")), categories, Never, "{'classifyType':'Video'}", categoryList,
         categoriesOf("Video")},
        {CALL(c.getMaterialsType("Audio")), categories, Never, "{'classifyType':'Voice'}", categoryList,
         categoriesOf("Audio")},
        {CALL(c.getMaterialsType("Voice")), categories, Never, "{'classifyType':'Voice'}", categoryList,
         categoriesOf("Audio")},
        {CALL(c.getMaterialsType("Sticker")), categories, Never, "{'classifyType':'Sticker'}", categoryList,
         categoriesOf("Decal")},
        {CALL(c.getMaterialsType("Default")), "POST /template/getTemplateClassifyList", Never,
         "{'classifyType':'Default'}", "{'data':{'templateClassifyList':" + category + "}}", categoriesOf("Template")},
        {CALL(c.getAIExampleList("TextToVideo", 2, 30, t)), "POST /aiExample/getAiExampleList", Always,
         "{'exampleType':'TextToVideo','pageNumber':2,'pageCount':30}",
         "{'data':{'aiExampleList':[{'id':1,'exampleName':'N','examplePrompt':'P','examplePromptEnglish':'E',"
         "'exampleRatio':'R','inputs':[{'id':2,'inputMedia':{'id':3,'previewUrl':'M'},'inputCover':{'previewUrl':'C'}}],"
         "'exampleDemoMedia':{'previewUrl':'D'},'exampleDemoCover':{'previewUrl':'V'}}]}}",
         Emitted("getI2VExampleFinished", 0, "ok",
                 std::vector{I2VExampleInfo{1, "N", "P", "E", "R", {{2, "M", 3, "C"}}, "D", "V"}})},
        {CALL(c.sendEmailCode("a@b", "ann")), "POST /sms/sendEmailCode", Never, "{'email':'a@b','username':'ann'}",
         "{'data':{'expiresIn':60}}", Emitted("sendEmailCodeFinished", 0, "ok", 60)},
        {CALL(c.sendEmailCode("a@b", "")), "POST /sms/sendEmailCode", Never, "{'email':'a@b'}", "{}",
         Emitted("sendEmailCodeFinished", 0, "ok", 0)},
        {CALL(c.registerWithEmail("a@b", "42", "SECRET", "ann")), "POST /user/registerWithEmail", Never,
         "{'email':'a@b','emailCode':'42','password':'SECRET','username':'ann'}", "{'data':{'uuid':'U'}}",
         Emitted("registerWithEmailFinished", 0, "ok", "U")},

        {CALL(c.submitImageAgentTask("p", 800, 600, 2, {3, 7}, t, "Gen_1")), "POST /imageAgent/submitTask", Always,
         "{'prompt':'p','width':800,'height':600,'count':2,'inputImageIds':[3,7]}",
         "{'data':{'id':5,'x-u7-custom-id':'Gen_1'}}", Emitted("submitImageAgentTaskFinished", 0, "ok", 5, "Gen_1"),
         customId},
        {CALL(c.submitImageAgentTask2("Set", {"a", "b"}, 8, 6, {3}, t, "Gen_1")), "POST /imageAgent/submitGroupTask",
         Always, "{'groupType':'Set','tasks':[{'prompt':'a','width':8,'height':6,'inputImageIds':[3]},"
                 "{'prompt':'b','width':8,'height':6,'inputImageIds':[3]}]}",
         "{'data':{'ids':[5,6],'groupCode':'G','x-u7-custom-id':'Gen_1'}}",
         Emitted("submitImageAgentTask2Finished", 0, "ok", std::vector{5, 6}, "G", "Gen_1"), customId},
        {CALL(c.getImageAgentTaskInfo(5, t)), "POST /imageAgent/getTaskInfo", Always, "{'id':5}", taskDetail("Complete"),
         Emitted("getImageAgentTaskInfoFinished", 0, "ok",
                 PictureAgentTaskInfo{5, "Complete", 1700000000000, 40, "X", {"I"}, {"O"}, {"C"}})},
        {CALL(c.getImageAgentTaskInfo(5, t)), "POST /imageAgent/getTaskInfo", Always, "{'id':5}", taskDetail("Error"),
         Emitted("getImageAgentTaskInfoFinished", 0, "ok",
                 PictureAgentTaskInfo{5, "Error", 1700000000000, 40, "X", {}, {}, {}})},
        {CALL(c.getImageAgentTaskList(2, 30, t)), "POST /imageAgent/getUserTaskList", Always, secondPage,
         "{'data':{'taskList':[" + task + ",{'resolution':'1*2*3'}]}}",
         Emitted("getImageAgentTaskListFinished", 0, "ok",
                 std::vector{taskRow, PictureAgentTaskList{0, 0, "", "", 0, 1024, 1080, "", {}, {}, {}, {}}})},
        {CALL(c.getImageAgentTaskList2("Set", 2, 30, t)), "POST /imageAgent/getGroupTaskList", Always,
         "{'groupType':'Set','pageNumber':2,'pageCount':30}",
         "{'data':{'groupList':[{'groupCode':'G','groupType':'Set','tasks':[" + task + "]}]}}",
         Emitted("getImageAgentTaskList2Finished", 0, "ok", std::vector{PictureAgentGroupList{"G", "Set", {taskRow}}})},
        {CALL(c.deleteImageAgentRecord({5, 6}, t)), "POST /imageAgent/deleteTask", Always, "{'ids':[5,6]}"},
        {CALL(c.deleteImageAgentGroup("G", t)), "POST /imageAgent/deleteGroupTask", Always, "{'groupCode':'G'}"},

        {CALL(c.submitVideoTranslate("zh", "en", 3'000'000'000, 4, t)), "POST /mediaProcess/submitVideoTranslate",
         Always, "{'fromLang':'zh','toLang':'en','inputAudioDurationMs':3000000000,'inputAudioResourceId':4}", job,
         Emitted("submitVideoTranslateFinished", 0, "ok", 5, "P")},
        {CALL(c.getVideoTranslateProgress({7, 8}, t, true)), "POST /mediaProcess/getVideoTranslateInfo", Always,
         "{'mediaProcessId':7}", "{'data':{'mediaProcessInfo':" + translation("Complete") + "}}",
         Emitted("getVideoSubtitleProgressFinished", 0, "ok",
                 VideoTranslateProgressRes{7, "", 0, "", "S", "source", "", "", "", "", {}})},
        {CALL(c.getVideoTranslateProgress({7, 8}, t, false)), "POST /mediaProcess/getVideoTranslateInfo", Always,
         "{'mediaProcessIds':[7,8]}",
         "{'data':{'mediaProcessInfos':[" + translation("Complete") + "," + translation("InProgress") + "]}}",
         Emitted("getVideoTranslateProgressFinished", 0, "ok", std::vector<VideoTranslateProgressRes>{
             {7, "Complete", 40, "E", "", "", "video", "cover", "input", "target", {"voice"}},
             {7, "InProgress", 40, "E", "", "", "video", "cover", "", "", {}}})},
        {CALL(c.updateVideoTranslate(7, true, {1, 2, 3, 4}, 5, t)), "POST /mediaProcess/updateVideoTranslate", Always,
         "{'mediaProcessId':7,'needDigitalHuman':'1','inputVideoMediaId':1,'inputVideoCoverId':2,'sourceSrtFileId':3,"
         "'targetSrtFileId':4,'voiceTemplateId':5}", "{}", Emitted("updateVideoTranslateFinished", 0, "ok")},
        {CALL(c.getVideoTranslateList(2, 30, t)), "POST /mediaProcess/getUserVideoTranslateList", Always, secondPage,
         jobList, Emitted("getVideoTranslateListFinished", 0, "ok", jobIds)},

        {CALL(c.imageToPrompt(file, t)), "FORM /aiPrompt/imageToPrompt", Always, "{'files':['a.png']}",
         "{'data':{'prompt':'P'}}", Emitted("imageToPromptFinished", 0, "ok", "P")},
        {CALL(c.abstractImageInfo({file, "", file}, t)), "FORM /aiPrompt/goodsImageExtract", Always,
         "{'files':['a.png','a.png']}",
         "{'data':{'items':[{'goodsName':'a','goodsType':'b','corePoint':'c','targetUser':'d','targetScene':'e',"
         "'sizeParam':'f'},{'goodsName':'second'}]}}",
         Emitted("abstractImageInfoFinished", 0, "ok", ArticleImageInfo{"a", "b", "c", "d", "e", "f"})},
        {CALL(c.abstractImageInfo2({file}, t)), "FORM /aiPrompt/goodsImageExtract2", Always, "{'files':['a.png']}",
         "{'data':{'items':[{'goodsName':'a','corePoint1':'b','corePoint2':'c','corePoint3':'d','targetUser':'e',"
         "'targetCountry':'f','secondaryPoint1':'g','secondaryPoint2':'h','secondaryPoint3':'i'}]}}",
         Emitted("abstractImageInfo2Finished", 0, "ok", ArticleImageInfo2{"a", "b", "c", "d", "e", "f", "g", "h", "i"})},
        {CALL(c.abstractProductStyle({file}, t)), "FORM /aiPrompt/styleRecommend", Always, "{'files':['a.png']}",
         "{'data':{'items':[{'title':'a'},{'title':'b','desc':'B'}]}}",
         Emitted("abstractProductStyleFinished", 0, "ok", QStringList{"a", "b"}, QStringList{"", "B"})},
        {CALL(c.submitTitleGenerate("p")), "POST /text/v1/title_generation", Never, "{'prompt':'p'}",
         "{'code':null,'msg':null,'result':[{'title':'a','introduction':'A'}]}",
         Emitted("submitTitleGenerateFinished", 0, "", QStringList{"a"}, QStringList{"A"})},

        {CALL(c.submitImageErase(1, 2, t)), "POST /mediaProcess/submitMediaProcess", Always,
         "{'processType':'ImageErase','inputResourceId':1,'inputCoverResourceId':2}", job,
         Emitted("submitImageEraseFinished", 0, "ok", 5, "P")},
        {CALL(c.getMediaProcessInfo(5, "ImageErase", t)), "POST /mediaProcess/getMediaProcessInfo", Always, "{'id':5}",
         cutOut("Complete"),
         Emitted("getImageEraseInfoFinished", 0, "ok", ImageEraseProcessInfo{5, "Complete", "40", "O", "I"})},
        {CALL(c.getMediaProcessInfo(5, "ImageErase", t)), "POST /mediaProcess/getMediaProcessInfo", Always, "{'id':5}",
         cutOut("InProgress"),
         Emitted("getImageEraseInfoFinished", 0, "ok", ImageEraseProcessInfo{5, "InProgress", "40", "", ""})},
        {CALL(c.getUserMediaProcessList(t, "VideoErase", 2, 30, 1)), "POST /mediaProcess/getUserMediaProcessList",
         Always, "{'processType':'VideoErase','pageNumber':2,'pageCount':30,'isSubtitles':1}", jobList,
         Emitted("getVideoEraseListFinished", 0, "ok", jobIds)},
        {CALL(c.getUserMediaProcessList(t, "FaceTransplant", 2, 30, 0)), "POST /mediaProcess/getUserMediaProcessList",
         Always, "{'processType':'FaceTransplant','pageNumber':2,'pageCount':30,'isSubtitles':0}", jobList,
         Emitted("getFaceTransplantListFinished", 0, "ok", jobIds)},
        {CALL(c.getUserAiGenerateList("Video", "VideoFission", 2, 30, t)), "POST /aiGenerate/getUserAiGenerateList",
         Always, "{'generateMediaType':'Video','scopeName':'VideoFission','pageNumber':2,'pageCount':30}",
         "{'data':{'generateVideoList':[{'id':5,'createAt':1700000000000,'generateStatus':'S',"
         "'outputFile':{'previewUrl':'F'},'outputCover':{'previewUrl':'C'}}]}}",
         Emitted("getFissionGenerateListFinished", 0, "ok",
                 std::vector{VideoFissionTaskList{5, 1700000000000, "S", "F", "C"}})},
        {CALL(c.submitVoiceTemplateRecord("C", 4, t, "N")), "POST /aiVoice/submitVoiceTemplateRecord", Always,
         "{'templateCode':'C','resourceId':4,'templateName':'N'}", "{'data':'D'}",
         Emitted("submitVoiceTemplateRecordFinished", 0, "ok", "D")},
        {CALL(c.submitVoiceTemplateRecord("C", 4, t, "")), "POST /aiVoice/submitVoiceTemplateRecord", Always,
         "{'templateCode':'C','resourceId':4}", "{}", Emitted("submitVoiceTemplateRecordFinished", 0, "ok", "")},
    };
    // clang-format on
}
