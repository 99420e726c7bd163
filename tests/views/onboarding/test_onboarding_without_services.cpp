// The setup pages on a desktop without a notification server or a Secret Service: both say so.
#include "support/TestMain.h"
#include "views/onboarding/OnboardingFixture.h"

#include "github/GitHubAuthService.h"
#include "support/PrivateSessionBus.h"
#include "views/onboarding/OnboardingSteps.h"

#include <QLineEdit>

namespace onboarding_without_services_test {

using namespace quorvel;
using namespace quorvel::test;
using Step = OnboardingViewModel::Step;

class OnboardingWithoutServicesTest : public QObject {
    Q_OBJECT
    PrivateSessionBus m_bus{PrivateSessionBus::Keyring::none};

private slots:
    void notificationsWithoutAServer() {
        OnboardingFixture f;
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::notifications);
        f.button("Enable Notifications")->click();
        QVERIFY(QTest::qWaitFor([&] { return f.hasText("Notifications not enabled"); }, 5000));
        QVERIFY(!f.window->model()->notificationsGranted());
        // Kept when the page is shown again.
        f.window->navigationBar()->backButton()->click();
        f.pressContinue();
        QVERIFY(f.hasText("Notifications not enabled"));
    }

    void tokenThatCannotBeSavedIsShown() {
        OnboardingFixture f;
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::gitHub);
        auto* field = f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName);
        QTest::keyClicks(field, "ghp_nowhere");
        f.button("Save")->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.window->model()->tokenSaveError().isEmpty(); }, 30000));
        QVERIFY(f.window->model()->tokenSaveError().startsWith("The token could not be saved: "));
        QVERIFY(f.hasText(f.window->model()->tokenSaveError()));
        QVERIFY(!f.coordinator->gitHubAuthService()->cachedPAT());
        QVERIFY(f.button("Sign in with GitHub")); // still not connected
        QCOMPARE(f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName)->text(), QString());
    }
};

QUORVEL_TEST_MAIN(OnboardingWithoutServicesTest)

} // namespace onboarding_without_services_test

#include "test_onboarding_without_services.moc"
