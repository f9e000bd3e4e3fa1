/*
 * Feeds written reply bodies to the record types and compares what they read, without a client or
 * a network. Each row of kReplyCases joins a body to a predicate, which the parameterised test
 * calls once Body has turned the quotes. Where a row compares whole records, the fields it leaves
 * out must hold their defaults, and so the rows for refused, cut or foreign bodies show that
 * nothing of them gets through. The last test sets apart the two ways of judging the code in an
 * envelope.
 */
#include "api/CloudRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// JSON written with single quotes.
QByteArray Body(QByteArray text)
{
    // Replaces every single quote, so a body in this table cannot hold an apostrophe as text.
    // Nothing is parsed here, which lets bodies that are cut off or are no JSON reach the records
    // just as written.
    return text.replace('\'', '"');
}

/// One body as the service sends it (or as a proxy or a dead line leaves it), and what its record reads.
struct ReplyCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    QByteArray body;
    // A function rather than an expected record, so that rows for unrelated record types fit into
    // one table. It gets the body with its quotes already turned.
    std::function<bool(const QByteArray& body)> reads;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as
// ReplyCase. Without it, a failure would print the raw bytes of the row.
void PrintTo(const ReplyCase& row, std::ostream* out)
{
    *out << row.name;
}

// Makes the predicate for record types that have a static FromReply and an equality operator. The
// expected record is captured by copy, because the one passed in is a temporary that is gone once
// its row has been built. Types read through a list function need a lambda written out in the row.
template <typename Record>
std::function<bool(const QByteArray&)> Reads(const Record& expected)
{
    return [expected](const QByteArray& body) { return Record::FromReply(body) == expected; };
}

// The envelope of an ordinary accepted reply. It has to stand above the table, whose rows copy it:
// objects at namespace level in one file are initialised in the order they are defined.
const CloudReplyStatus kOk{.answered = true, .code = 0, .msg = "ok"};

// A code given as text or as a fraction counts as missing, while a body that is no JSON leaves the
// reply unanswered. In a resource check the first two flags tell whether message and note were
// there, and the last whether the size was a number: '77' reads as 77 with that flag false.
// Progress is the other way round, taken as text, so the number 40 reads as empty. Entries that
// are no objects keep their place as empty records in the job, preset, recognition and history
// lists, so a position there still matches the reply.
const ReplyCase kReplyCases[] = {
    {"AnAcceptedSubmission", "{'code':0,'msg':'ok','data':{'id':5,'processCode':'P'}}",
     Reads(MediaProcessJobInfo{kOk, {.id = 5, .processCode = "P"}})},
    {"ARefusedSubmission", "{'code':20001,'msg':'busy','data':null}",
     Reads(MediaProcessJobInfo{{.answered = true, .code = 20001, .msg = "busy"}, {}})},
    {"NoBodyAtAll", "", Reads(MediaProcessJobInfo{})},
    {"AProxysPage", "<html>502</html>", Reads(MediaProcessJobInfo{})},
    {"AnEmptyObject", "{}", Reads(MediaProcessJobInfo{})},
    {"AnEnvelopeWithoutACode", "{'msg':'m','data':{'id':5}}",
     Reads(MediaProcessJobInfo{{.answered = true, .msg = "m"}, {.id = 5}})},
    {"ACodeAsText", "{'code':'0','msg':'ok'}", Reads(MediaProcessJobInfo{{.answered = true, .msg = "ok"}, {}})},
    {"AFractionalCode", "{'code':0.5}", Reads(MediaProcessJobInfo{{.answered = true}, {}})},

    {"AWholeResourceCheck", "{'code':0,'msg':'ok','data':{'exist':true,'note':'n','contentLength':1234}}",
     Reads(ResourceCheckInfo{kOk, true, true, true, "n", 1234, true})},
    {"AResourceCheckOfAFileThatIsGone", "{'code':0,'msg':'ok','data':{'exist':false,'note':'gone','contentLength':0}}",
     Reads(ResourceCheckInfo{kOk, true, true, false, "gone", 0, true})},
    // Some pages take a size only as a number: one given as text matches no file there.
    {"AResourceCheckCountingInText", "{'code':0,'msg':'ok','data':{'exist':false,'note':'','contentLength':'77'}}",
     Reads(ResourceCheckInfo{kOk, true, true, false, "", 77, false})},
    {"AResourceCheckWithoutItsMessage", "{'code':0,'data':{'exist':true,'note':'n','contentLength':1}}",
     Reads(ResourceCheckInfo{{.answered = true, .code = 0}, false, true, true, "n", 1, true})},
    {"AResourceCheckWithoutItsNote", "{'code':0,'msg':'ok','data':{'exist':true,'contentLength':1}}",
     Reads(ResourceCheckInfo{kOk, true, false, true, "", 1, true})},
    {"ARefusedResourceCheck", "{'code':500,'msg':'busy'}",
     Reads(ResourceCheckInfo{.reply = {.answered = true, .code = 500, .msg = "busy"}})},
    {"AResourceCheckWithoutACode", "{'msg':'ok','data':{}}",
     Reads(ResourceCheckInfo{.reply = {.answered = true, .msg = "ok"}})},
    {"NoResourceCheckAtAll", "", Reads(ResourceCheckInfo{})},
    {"AProxysPageForAResourceCheck", "<html><body>502 Bad Gateway</body></html>", Reads(ResourceCheckInfo{})},

    {"AFinishedFaceSwap",
     "{'code':0,'msg':'ok','data':{'id':9,'processStatus':'Complete','processProgress':'100',"
     "'faceTransplant':{'outputMedia':{'previewUrl':'O'},'inputMediaCover':{'previewUrl':'C'}}}}",
     Reads(MediaProcessJobInfo{kOk, {9, "", "Complete", "100", {"O", "", "C"}, {}, {}}})},
    {"AFinishedErase",
     "{'code':0,'msg':'ok','data':{'id':9,'processStatus':'Complete','processProgress':'100',"
     "'videoErase':{'outputMedia':{'previewUrl':'O'},'outputCover':{'previewUrl':'K'},"
     "'inputMediaCover':{'previewUrl':'C'}}}}",
     Reads(MediaProcessJobInfo{kOk, {9, "", "Complete", "100", {}, {"O", "K", "C"}, {}}})},
    {"AJobWhoseProgressIsANumber",
     "{'code':0,'msg':'ok','data':{'id':9,'processStatus':'InProgress',"
     "'processProgress':40}}",
     Reads(MediaProcessJobInfo{kOk, {9, "", "InProgress", "", {}, {}, {}}})},
    {"ASubmissionAnsweredWithItsId", "{'code':0,'msg':'ok','data':{'id':42}}",
     Reads(MediaProcessJobInfo{kOk, {.id = 42}})},
    {"AJobUnderWay", "{'code':0,'msg':'ok','data':{'id':8,'processStatus':'InProgress','processProgress':'40'}}",
     Reads(MediaProcessJobInfo{kOk, {.id = 8, .processStatus = "InProgress", .processProgress = "40"}})},
    {"AJobWithoutAnEnvelope", "{'data':{'id':3}}", Reads(MediaProcessJobInfo{{.answered = true}, {.id = 3}})},
    {"AJobOfAProxysPage", "<html><body>502 Bad Gateway</body></html>", Reads(MediaProcessJobInfo{})},
    {"AJobCalledForByItsKind",
     "{'code':0,'msg':'ok','data':{'id':7,'processCode':'P7','processStatus':'Complete','processProgress':'100',"
     "'superResolution':{'inputMediaCover':{'previewUrl':'http://c/7.png'},'outputMedia':{'previewUrl':'http://o/"
     "7.mp4'}}}}",
     Reads(MediaProcessJobInfo{
         kOk,
         {7, "P7", "Complete", "100", {}, {}, {.outputUrl = "http://o/7.mp4", .inputCoverUrl = "http://c/7.png"}}})},
    {"AnEraseWithoutItsMessage",
     "{'code':0,'data':{'processStatus':'Complete','videoErase':{'outputMedia':{'previewUrl':'http://o/e.mp4'}}}}",
     Reads(MediaProcessJobInfo{{.answered = true, .code = 0},
                               {.processStatus = "Complete", .videoErase = {.outputUrl = "http://o/e.mp4"}}})},
    {"AJobAskedForWithAnExpiredLogin", "{'code':40301,'msg':'expired'}",
     Reads(MediaProcessJobInfo{.reply = {.answered = true, .code = 40301, .msg = "expired"}})},
    {"AListOfJobs",
     "{'code':0,'data':{'mediaProcessList':[{'id':1,'processStatus':'Complete'},5,{'id':2,'processCode':'P2'}]}}",
     Reads(MediaProcessList{{.answered = true, .code = 0},
                            {{.id = 1, .processStatus = "Complete"}, {}, {.id = 2, .processCode = "P2"}}})},
    {"AnEmptyListOfJobs", "{'code':0,'data':{'mediaProcessList':[]}}",
     Reads(MediaProcessList{.reply = {.answered = true, .code = 0}})},
    {"JobsWithoutAList", "{'code':0,'data':{}}", Reads(MediaProcessList{.reply = {.answered = true, .code = 0}})},
    {"JobsOfAProxysPage", "<html><body>502 Bad Gateway</body></html>", Reads(MediaProcessList{})},
    {"AJobTheServiceWillNotTellOf", "{'code':40400,'msg':'gone'}",
     Reads(MediaProcessJobInfo{.reply = {.answered = true, .code = 40400, .msg = "gone"}})},

    {"APageOfPresets",
     "{'code':0,'msg':'ok','data':{'materialCount':25,'materialList':['x',{'id':1,"
     "'sourceFile':{'id':2,'fileName':'f.mp4','previewUrl':'v'},'coverImage':{'id':3,'previewUrl':'c'}}]}}",
     Reads(DigitalHumanPresetPage{kOk, 25, {{}, {1, "f.mp4", "c", 3, "v", 2}}})},
    {"ARefusedPageOfPresets", "{'code':401,'msg':'no'}",
     Reads(DigitalHumanPresetPage{.reply = {.answered = true, .code = 401, .msg = "no"}})},

    {"ARecognisedSubtitle", "{'code':0,'msg':'ok','data':{'status':'Complete','url':'U'}}",
     Reads(SrtResultInfo{kOk, "Complete", "U"})},
    {"AFailedRecognition", "{'code':0,'msg':'success','data':{'status':'Error'}}",
     Reads(SrtResultInfo{{.answered = true, .code = 0, .msg = "success"}, "Error", ""})},
    {"SeveralRecognitions",
     "{'code':0,'msg':'ok','data':[{'status':'Complete','trackIndex':'2','clipIndex':'5','url':'U'},"
     "{'status':'Error','trackIndex':3,'clipIndex':4},7]}",
     Reads(SrtResultBatch{kOk, {{"Complete", 2, 5, "U"}, {"Error", 3, 4, ""}, {}}})},
    {"SeveralRecognitionsWithoutAList", "{'code':0,'msg':'ok','data':{'status':'Complete'}}",
     Reads(SrtResultBatch{kOk, {}})},

    {"TwoGenerations",
     "{'code':0,'data':{'digitalHumanGenerateList':[{'id':12,'generateStatus':'Complete',"
     "'generateProgress':'100','generateCode':'G','mediaCoverResource':{'previewUrl':'C'},"
     "'resultResource':{'previewUrl':'V'}},{'id':13,'generateStatus':'InProgress','generateProgress':'40'}]}}",
     [](const QByteArray& body) {
         // The expected fields are id, status, progress, code, cover url and result url. This
         // reader looks for 'digitalHumanGenerateList' and finds nothing under 'generateList', the
         // name used in the next row. The history of the same record type does read
         // 'generateList', so the two names must not be merged.
         return DigitalHumanGenerateInfo::ListFromReply(body) ==
                std::vector<DigitalHumanGenerateInfo>{{12, "Complete", "100", "G", "C", "V"},
                                                      {13, "InProgress", "40", "", "", ""}};
     }},
    {"GenerationsWithoutAList", "{'code':0,'data':{'generateList':[{'id':12}]}}",
     [](const QByteArray& body) { return DigitalHumanGenerateInfo::ListFromReply(body).empty(); }},

    {"GenerationsOfTheStateAnswer",
     "{'generateVideoList':[{'id':3,'generateCode':'G','userPrompt':'p','generateStatus':'Complete',"
     "'generateProgress':'100','outputFile':{'previewUrl':'M','mediaDuration':'61000'},'outputCover':{'previewUrl':'C'}"
     "},"
     "{'generateCode':'H','generateProgress':40,'outputFile':{'mediaDuration':1500.7}},"
     "{'generateCode':'I','outputFile':{'mediaDuration':'1.5s'}}]}",
     [](const QByteArray& body) {
         // A duration may come as text or as a number: '61000' reads as 61000, and 1500.7 loses
         // its fraction and becomes 1500. Text that is no plain number, such as '1.5s', gives 0
         // and does not spoil the rest of the entry. The second entry has no id and a numeric
         // progress, so it keeps 0 and an empty text there. The last field is the creation time,
         // which none of these entries carries.
         return AiGenerateInfo::ListFromData(QJsonDocument::fromJson(body).object()) ==
                std::vector<AiGenerateInfo>{{3, "G", "p", "Complete", "100", "M", "C", 61000, 0},
                                            {0, "H", "", "", "", "", "", 1500, 0},
                                            {0, "I", "", "", "", "", "", 0, 0}};
     }},

    {"AHistoryOfVideos",
     "{'code':0,'msg':'ok','data':{'generateVideoList':[{'id':3,'generateCode':'G','userPrompt':'p',"
     "'generateStatus':'Complete','generateProgress':'100','outputFile':{'previewUrl':'M'},"
     "'outputCover':{'previewUrl':'C'},'createAt':1700000000000},7]}}",
     Reads(
         GenerationHistory<AiGenerateInfo>{true, {{3, "G", "p", "Complete", "100", "M", "C", 0, 1700000000000}, {}}})},
    {"AHistoryWithoutACode", "{'data':{'generateVideoList':[{'generateCode':'H'}]}}",
     Reads(GenerationHistory<AiGenerateInfo>{true, {{.generateCode = "H"}}})},
    {"AHistoryWhoseCodeIsText", "{'code':'7','data':{'generateVideoList':[]}}",
     Reads(GenerationHistory<AiGenerateInfo>{true, {}})},
    {"ARefusedHistory", "{'code':40301,'msg':'expired','data':{'generateVideoList':[{'generateCode':'H'}]}}",
     Reads(GenerationHistory<AiGenerateInfo>{})},
    {"AHistoryOfAProxysPage", "<html>502</html>", Reads(GenerationHistory<AiGenerateInfo>{})},
    {"AHistoryUnderAnotherKindsName", "{'code':0,'data':{'generateList':[{'generateCode':'H'}]}}",
     Reads(GenerationHistory<AiGenerateInfo>{true, {}})},
    {"AHistoryOfDigitalHumans",
     "{'code':0,'data':{'generateList':[{'id':12,'generateStatus':'Complete','generateCode':'G',"
     "'resultResource':{'previewUrl':'V'}}],'generateVideoList':[{'id':13}]}}",
     Reads(GenerationHistory<DigitalHumanGenerateInfo>{true, {{12, "Complete", "", "G", "", "V"}}})},
    {"AHistoryOfVoiceOvers",
     "{'code':0,'data':{'voiceGenerateCount':2,'voiceGenerateList':[{'id':5,'content':'hi'},"
     "{'id':6,'generateStatus':'Complete','resultVoice':{'previewUrl':'V'},'userPrompt':'p'}]}}",
     Reads(GenerationHistory<VoiceGenerateInfo>{true, {{.id = 5}, {6, "Complete", "V", "p"}}})},
    {"TheStylesOffered", "[{'style':'cartoon','img_content':'aGk='},{'style':'oil','img_content':3},'sketch']",
     [](const QByteArray& body) {
         // The content arrives as Base64 and is stored decoded, so 'aGk=' becomes "hi". A content
         // that is no text leaves the field empty but keeps the style, and an entry that is no
         // object still takes up its place as an empty record.
         return TransferStyleInfo::ListOf(QJsonDocument::fromJson(body).array()) ==
                std::vector<TransferStyleInfo>{{"cartoon", "hi"}, {"oil", ""}, {}};
     }},

    {"ASignIn", "{'code':0,'msg':'ok','data':{'uuid':'U','accessToken':'A','refreshToken':'R'}}",
     Reads(SignInInfo{"U", "A", "R"})},
    {"ARefusedSignInOpensNoSession", "{'code':401,'msg':'no','data':{'uuid':'U','accessToken':'A'}}",
     Reads(SignInInfo{})},
    {"ASignInWithoutARefreshToken", "{'code':0,'data':{'uuid':'U','accessToken':'A'}}",
     Reads(SignInInfo{"U", "A", ""})},
    {"ACutSignIn", "{'code':0,'data':{'accessTok", Reads(SignInInfo{})},
    {"ATranslation", "{'code':0,'data':{'results':['一','',7,'三']}}", Reads(TranslationResult{{"一", "", "", "三"}})},
    {"ARefusedTranslation", "{'code':3,'data':{'results':['x']}}", Reads(TranslationResult{})},
    {"ATranslationWithoutResults", "{'code':0,'data':{'results':'x'}}", Reads(TranslationResult{})},
    {"APromotion",
     "{'code':0,'data':{'hasActivity':true,'activityInfo':{'fullBannerUrl':'F','leftBannerUrl':'L',"
     "'fullButtonText':'T'}}}",
     Reads(RegisterActivityInfo{true, "F", "L", "T"})},
    {"NoPromotion", "{'code':0,'data':{'hasActivity':false,'activityInfo':null}}", Reads(RegisterActivityInfo{})},
    {"ARefusedPromotion", "{'code':1,'data':{'hasActivity':true}}", Reads(RegisterActivityInfo{})},
    {"APromotionAsAProxysPage", "<html>502</html>", Reads(RegisterActivityInfo{})},
    {"ACategoryOfMaterials",
     "[{'id':4,'materialName':'M','sourceFile':{'previewUrl':'S'},'coverImage':{'previewUrl':'C'},"
     "'coverGifImage':{'previewUrl':'G'}},'no object',{'id':5,'templateName':'T','materialName':'M2'},"
     "{'templateName':7,'materialName':'M3'}]",
     [](const QByteArray& body) {
         // The title is the template's name if that is text, and otherwise the material's: 'T'
         // wins over 'M2', while the number 7 is passed over for 'M3'. The entry that is no object
         // is left out altogether, so four entries give three records and positions do not match
         // the reply's. The third has no id and stays at 0.
         return CloudMaterialInfo::ListOf(QJsonDocument::fromJson(body).array()) ==
                std::vector<CloudMaterialInfo>{{.id = 4,
                                                .title = "M",
                                                .materialName = "M",
                                                .sourceFileUrl = "S",
                                                .coverImageUrl = "C",
                                                .coverGifImageUrl = "G"},
                                               {.id = 5, .title = "T", .materialName = "M2"},
                                               {.title = "M3", .materialName = "M3"}};
     }},
    {"AFoundMaterial", "{'materialList':[{'id':2,'materialName':'M','sourceFile':'S','coverImage':'C'},3]}",
     [](const QByteArray& body) {
         // In this answer the file and the cover are plain texts instead of objects. They go to
         // the two Text fields, and the Url fields that the category list fills stay empty. The
         // stray 3 is left out, not kept as an empty record.
         return CloudMaterialInfo::ListFromData(QJsonDocument::fromJson(body).object()) ==
                std::vector<CloudMaterialInfo>{
                    {.id = 2, .title = "M", .materialName = "M", .sourceFileText = "S", .coverImageText = "C"}};
     }},
    {"NoMaterialFound", "{'materialList':{}}",
     [](const QByteArray&
            body) { return CloudMaterialInfo::ListFromData(QJsonDocument::fromJson(body).object()).empty(); }},
    {"TheStatesOfVoiceGenerations",
     "{'voiceGenerateList':[{'id':1,'generateStatus':'Complete','resultVoice':{'previewUrl':'V'},'userPrompt':'P'},"
     "null,{'id':2,'generateStatus':'Error'}]}",
     [](const QByteArray& body) {
         // The null between the two entries is left out, so the second record is the third entry
         // of the reply. A generation that failed has no voice object, and its url and prompt read
         // as empty texts.
         return VoiceGenerateInfo::ListFromData(QJsonDocument::fromJson(body).object()) ==
                std::vector<VoiceGenerateInfo>{{1, "Complete", "V", "P"}, {2, "Error", "", ""}};
     }},

    {"APieceOfAnAnswer", "{'stage':'answer','content':'词'}",
     [](const QByteArray& body) { return TextStreamEvent::FromPayload(body) == TextStreamEvent{"answer", "词"}; }},
    {"AStreamErrorWithoutText", "{'stage':'error'}",
     [](const QByteArray& body) { return TextStreamEvent::FromPayload(body) == TextStreamEvent{"error", ""}; }},
    {"AnEventThatIsNoObject", "['answer']", [](const QByteArray& body) { return !TextStreamEvent::FromPayload(body); }},
    {"ACutEvent", "{'stage':'ans", [](const QByteArray& body) { return !TextStreamEvent::FromPayload(body); }},
};

class JobReplyRecords : public testing::TestWithParam<ReplyCase> {};

TEST_P(JobReplyRecords, ReadTheirFieldsAndTheEnvelope)
{
    // The predicate answers with a bare yes or no and cannot say which field differs, so the body
    // is printed, in its single-quoted form, to help find the row.
    EXPECT_TRUE(GetParam().reads(Body(GetParam().body))) << GetParam().body.toStdString();
}

// The row's own name is used in place of a number, so a failing case can be found and run by name,
// and adding a row in the middle does not rename the ones after it.
INSTANTIATE_TEST_SUITE_P(Replies, JobReplyRecords, testing::ValuesIn(kReplyCases),
                         [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Accepted() wants a code of 0, while NotRefused() is also content with no code at all. The
// histories in the table above follow the second rule: one without a code, or with its code as
// text, keeps its list, and one with code 40301 loses it even though the body holds an entry.
TEST(JobReplyStatus, AReplyWithoutACodeIsRefusedOnlyWhereACodeIsAskedFor)
{
    struct Row {
        QByteArray body;
        bool accepted;
        bool notRefused;
    };
    // The four rows are a code of 0, a refusal, an envelope without a code and no body. Even the
    // empty body counts as not refused, so NotRefused() alone does not tell that the service has
    // answered.
    for (const Row& row : {Row{"{'code':0}", true, true}, Row{"{'code':7}", false, false},
                           Row{"{'msg':'m'}", false, true}, Row{"", false, true}}) {
        // Any record that carries the envelope would do here, as the job's own fields are not
        // looked at.
        const CloudReplyStatus status = MediaProcessJobInfo::FromReply(Body(row.body)).reply;
        EXPECT_EQ(status.Accepted(), row.accepted) << row.body.toStdString();
        EXPECT_EQ(status.NotRefused(), row.notRefused) << row.body.toStdString();
    }
}

} // namespace
