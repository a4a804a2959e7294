#include <QtTest>
class TestPackageJobs : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestPackageJobs)
#include "tst_packagejobs.moc"
