// Help > Check for updates against a maker's server that has moved to HTTPS: the
// address in the settings is the old http one, and the server sends it on.

#include "tests/gui/GuiTest.h"

#include "update/UpdateChecker.h"
#include "update/Updateavailable.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestTls.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <fstream>
#include <unistd.h>

using namespace guitest;

namespace
{
// Answers the update-check failure box after checking its text.
class ExpectFailure : public wxExpectModalBase<wxMessageDialog, ExpectFailure>
{
public:
    explicit ExpectFailure(const wxString& message) : m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // EXPECT_EQ records a mismatch without leaving the method, so the box is still answered
        // with OK.
        EXPECT_EQ(dialog->GetMessage(), m_message);
        EXPECT_EQ(dialog->GetCaption(), "Update check");
        return wxID_OK;
    }

private:
    wxString m_message;
};

// Closes the update dialog with OK.
class ExpectUpdateDialog : public wxExpectModalBase<Updateavailable, ExpectUpdateDialog>
{
protected:
    int OnInvoked(Updateavailable*) const override { return wxID_OK; }
};

// Two loopback servers stand in for the maker: the plain one answers with a redirect and the TLS
// one holds the version list. The tests differ only in whether the authority's certificate is
// offered to the update check.
class UpdateHttpsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An inherited proxy could carry requests away from the loopback servers, and an inherited
        // CA setting could change the certificate's verdict.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"})
            env.Clear(name);
        wxGetApp().GetConfig()->Write(ListKey(), wxString::FromUTF8(maker.Url("/versions.txt")));
        // Both servers got their ports on construction, so the target address is already complete.
        maker.Serve("/versions.txt", testhttp::Redirect(secure.Url("/versions.txt")));
        secure.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    }

    void TearDown() override
    {
        wxGetApp().GetConfig()->DeleteEntry(ListKey());
        if (!caFile.empty())
            unlink(caFile.c_str());
    }

    static wxString ListKey() { return wxString("/settings/") + UpdateSettings::ListUrlKey; }

    void CheckNow() { Command(Frame(), 10001); }

    testenv::ScopedEnvironment env;
    testtls::Authority authority;
    testtls::Context context = authority.Server("IP:127.0.0.1");
    testhttp::LoopbackHttpServer maker;
    testhttp::LoopbackHttpServer secure{context.get()};
    std::string caFile;
};
} // namespace

TEST_F(UpdateHttpsTest, NewerVersionBehindARedirectToHttpsShowsTheDialog)
{
    caFile = testing::TempDir() + "quillbox-gui-ca-" + std::to_string(getpid()) + ".pem";
    // The temporary stream closes at the end of this statement, so the whole PEM is on disk before
    // the check runs.
    std::ofstream(caFile) << authority.Pem();
    env.Set("CURL_CA_BUNDLE", caFile);

    wxTEST_DIALOG(CheckNow(), ExpectUpdateDialog().Describe("the update dialog"));
    EXPECT_EQ(maker.Requests().size(), 1u);
    EXPECT_EQ(secure.Requests().size(), 1u);
}

// CURL_CA_BUNDLE stays cleared here, and `caFile` stays empty, so TearDown has nothing to delete.
TEST_F(UpdateHttpsTest, CertificateNobodyVouchesForIsAFailedCheck)
{
    wxTEST_DIALOG(CheckNow(),
                  ExpectFailure("The update check failed: the certificate of 127.0.0.1 could not be verified.")
                      .Describe("the check-failed message"));
    // The server records a request line only after a completed handshake, so an empty list shows
    // that the client sent no request.
    EXPECT_TRUE(secure.Requests().empty());
}
