/*
 * Checks that the typed clients turn replies of the service into result records that pair a
 * CallOutcome with the decoded data. Each test sets a reply for a path on the fixture's service,
 * runs the client on a worker over the shared blocking call object, and compares the record. The
 * speech and generation tests put data into refused replies as well, to show that it is dropped
 * when the code is not 0.
 */
#include "Clients.h"

#include "api/AccountClient.h"
#include "api/FileClient.h"
#include "api/GenerationClient.h"
#include "api/MediaProcessClient.h"
#include "api/VoiceClient.h"

#include <QCryptographicHash>

#include <functional>

namespace {

using cloud::CallOutcome;
using cloud::DeletionOutcome;

// Pairs a deletion with the path it posts to. The two must agree: the fault is scripted for the
// path, so a call that went elsewhere would not meet it.
struct DeletionRoad {
    const char* name;
    QString path;
    std::function<DeletionOutcome(U7VideoHttpCall&)> remove;
};

// The clients take different kinds of id, text for the first two and numbers for the others. The
// lambdas hide that behind one signature, so a single loop can put them all through the same
// cases.
const DeletionRoad kDeletions[] = {
    {"a generation", "/aiGenerate/deleteAiGenerate",
     [](U7VideoHttpCall& http) { return cloud::GenerationClient(http).Delete("token", "G1"); }},
    {"a digital human", "/digitalHuman/deleteDigitalHumanGenerate",
     [](U7VideoHttpCall& http) { return cloud::MediaProcessClient(http).DeleteDigitalHuman("token", "D1"); }},
    {"a media process", "/mediaProcess/deleteMediaProcess",
     [](U7VideoHttpCall& http) { return cloud::MediaProcessClient(http).Delete("token", 5); }},
    {"a voice-over", "/aiVoice/deleteVoiceGenerate",
     [](U7VideoHttpCall& http) { return cloud::VoiceClient(http).Delete("token", 5); }},
};

TEST_F(Clients, EachDeletionTellsHowItEndedWhateverTheServiceDid)
{
    // The outcome of the call and the deletion itself are expected separately, since a call can be
    // accepted without the deletion being confirmed.
    struct Case {
        const char* name;
        test::Fault fault;
        CallOutcome call;
        bool deleted;
    };
    // Code 0 alone is not enough: with "?" as its data the call counts as accepted, but Deleted()
    // stays false. A reply without a msg gives an empty message. A status of 500 and a page that
    // is not JSON both come out as kFailCode with ServiceErrorText().
    const Case cases[] = {
        {"done", {.body = R"({"code":0,"msg":"ok","data":"删除成功"})"}, {0, "ok"}, true},
        {"accepted without the service's word", {.body = R"({"code":0,"data":"?"})"}, {0, ""}, false},
        {"refused", {.code = 7, .msg = "no"}, {7, "no"}, false},
        {"an error status", {.status = 500}, {cloud::kFailCode, cloud::ServiceErrorText()}, false},
        {"an error page", {.body = "<html>"}, {cloud::kFailCode, cloud::ServiceErrorText()}, false},
    };
    for (const DeletionRoad& road : kDeletions) {
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(road.name) + ", " + each.name);
            service.Script(road.path, each.fault);
            const DeletionOutcome ended = test::OnWorker([&] { return road.remove(blocking); });
            EXPECT_EQ(ended.call, each.call);
            EXPECT_EQ(ended.reply.Deleted(), each.deleted);
            // Code 7 came from the service itself, so that row counts as answered; only the two
            // rows with kFailCode do not.
            EXPECT_EQ(ended.call.Unanswered(), each.call.code == cloud::kFailCode);
        }
    }
}

TEST_F(Clients, ASpeechOrderNamesEachTextsGenerationOnlyWhenAccepted)
{
    const cloud::VoiceClient voices(blocking);
    // Ids and contents belong together by position: 4 is the generation of "a", 9 that of "b".
    service.Answer("/aiVoice/submitVoiceGenerate", Json("{'code':0,'data':{'ids':[4,9],'contents':['a','b']}}"));
    EXPECT_EQ(test::OnWorker([&] {
                  return voices.Speak("token", {"a", "b"}, 3, "calm");
              }),
              (cloud::SpeechOrder{.call = {0, ""}, .ids = {4, 9}, .contents = {"a", "b"}}));

    // The refusal carries an id on purpose. The expected record has none, so decoding the data
    // without looking at the code first would fail here.
    service.Answer("/aiVoice/submitVoiceGenerate", Json("{'code':7,'msg':'no','data':{'ids':[4]}}"));
    EXPECT_EQ(test::OnWorker([&] { return voices.Speak("token", {"a"}, 3, "calm"); }),
              (cloud::SpeechOrder{.call = {7, "no"}}));

    // The list holds one empty entry, which would show up as a generation if a refused reply were
    // decoded.
    service.Answer("/aiVoice/getVoiceGenerateInfo", Json("{'code':7,'msg':'no','data':{'voiceGenerateList':[{}]}}"));
    const cloud::SpeechStates refused = test::OnWorker([&] { return voices.States("token", {4}); });
    EXPECT_EQ(refused.call, (CallOutcome{7, "no"}));
    EXPECT_TRUE(refused.generations.empty());
}

TEST_F(Clients, AGenerationsStateTellsItsRecordsOnlyWhenAcceptedAndHowItEndedOtherwise)
{
    const cloud::GenerationClient generations(blocking);
    constexpr char kPath[] = "/aiGenerate/getUserAiGenerateInfo";
    // The accepted and the refused row share this data, so the code is what decides whether G1 is
    // reported.
    const QByteArray listed = R"({"generateVideoList":[{"generateCode":"G1","generateStatus":"Complete"}]})";
    struct Case {
        const char* name;
        test::Fault fault;
        CallOutcome call;
        QStringList codes;
    };
    // An expired login keeps the service's own code and message, whereas an error status or an
    // unreadable page is replaced by kFailCode and the general text.
    const Case cases[] = {
        {"accepted", {.body = R"({"code":0,"msg":"ok","data":)" + listed + "}"}, {0, "ok"}, {"G1"}},
        {"refused", {.body = R"({"code":7,"msg":"no","data":)" + listed + "}"}, {7, "no"}, {}},
        {"an expired login", {.code = 40301, .msg = "登录已过期"}, {40301, "登录已过期"}, {}},
        {"an error status", {.status = 500}, {cloud::kFailCode, cloud::ServiceErrorText()}, {}},
        {"an error page", {.body = "<html>"}, {cloud::kFailCode, cloud::ServiceErrorText()}, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        service.Script(kPath, each.fault);
        const cloud::GenerationProgress answer = test::OnWorker([&] {
            // Two codes are asked for but the service lists one; the accepted row expects just G1,
            // with nothing made up for G2.
            return generations.Progress("token", cloud::GenerationFamily::Decal, {"G1", "G2"});
        });
        EXPECT_EQ(answer.call, each.call);
        QStringList codes;
        for (const AiGenerateInfo& generation : answer.generations)
            codes << generation.generateCode;
        EXPECT_EQ(codes, each.codes);
        // Requests pile up over the rows, so the last one is this row's. The family leaves no
        // trace in the body, which holds the codes alone.
        EXPECT_EQ(service.Requests(kPath).last().Json(), Json("{'generateCodes':['G1','G2']}"));
    }
}

TEST_F(Clients, APhoneLoginOpensASessionOnlyWithTheRightCode)
{
    const cloud::AccountClient account(blocking);
    EXPECT_TRUE(test::OnWorker([&] { return account.SendPhoneCode("139"); }).Accepted());

    // The wrong code is tried before the right one, which also shows that a failed attempt does
    // not use up the code that was sent.
    const cloud::SignInAnswer wrong = test::OnWorker([&] { return account.SignInByPhoneCode("139", "000000-wrong"); });
    EXPECT_FALSE(wrong.call.Accepted());
    EXPECT_FALSE(wrong.call.msg.isEmpty());
    EXPECT_TRUE(wrong.session.accessToken.isEmpty());

    const QString code = service.VerificationCode("139");
    const cloud::SignInAnswer right = test::OnWorker([&] { return account.SignInByPhoneCode("139", code); });
    EXPECT_TRUE(right.call.Accepted());
    EXPECT_FALSE(right.session.accessToken.isEmpty());

    // No reply to read is a refusal without a reason, never a success.
    service.Script("/sms/registerSendSms", {.body = "<html>"});
    // The message is empty here, unlike that of a deletion, which gets ServiceErrorText() for the
    // same page.
    EXPECT_EQ(test::OnWorker([&] { return account.SendPhoneCode("139"); }), (CallOutcome{cloud::kFailCode, {}}));
}

TEST_F(Clients, AnUploadGivesTheStoredResourceAndARefusalNone)
{
    const cloud::FileClient files(blocking);
    const QByteArray notes = "notes";
    // Size, digest and content are all taken from the same bytes, so that what is announced
    // matches what is uploaded.
    const QString md5 = QCryptographicHash::hash(notes, QCryptographicHash::Md5).toHex();
    const auto upload = [&] {
        return test::OnWorker(
            [&] { return files.Upload("notes.txt", "notes.txt", notes.size(), "text/plain", md5, notes); });
    };
    const std::optional<int> stored = upload();
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(service.Uploaded(*stored), "notes");

    // The refusal comes at the request for an upload. The arguments are the same as before, so the
    // empty result is due to this reply alone.
    service.Script("/file/requestUploadDemoPost", {.code = 7});
    EXPECT_EQ(upload(), std::nullopt);
}

} // namespace
