// A rows model names its roles after its role enum: one rule turns each
// enumerator into the name QML reads, in the enum's order, and an enum that
// would name the wrong column (roles not running one by one from
// Qt::UserRole) or two columns alike is refused.
#include "rows/PresenterRowsModel.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace RoleSamples {
Q_NAMESPACE

// An enum named just "Role" has no prefix to drop.
enum Role { KeyRole = Qt::UserRole, TaskIdRole, IsOnRole };
Q_ENUM_NS(Role)
// "Pill" comes off only where it begins a name as a whole word.
enum PillRole { PillKeyRole = Qt::UserRole, PillDayKeyRole, PillowRole, LabelRole };
Q_ENUM_NS(PillRole)
// The whole enum name less "Role" is the prefix, not its first word.
enum HourRowRole { HourRowHourRole = Qt::UserRole, HourLabelRole, HourRowsRole };
Q_ENUM_NS(HourRowRole)

enum GapRole { GapKeyRole = Qt::UserRole, GapValueRole = Qt::UserRole + 2 };
Q_ENUM_NS(GapRole)
enum LateRole { LateKeyRole = Qt::UserRole + 1, LateValueRole };
Q_ENUM_NS(LateRole)
enum ShuffledRole { ShuffledValueRole = Qt::UserRole + 1, ShuffledKeyRole = Qt::UserRole };
Q_ENUM_NS(ShuffledRole)
enum TwinRole { TwinTitleRole = Qt::UserRole, TitleRole };
Q_ENUM_NS(TwinRole)
enum BareRole { BareKey = Qt::UserRole };
Q_ENUM_NS(BareRole)
enum class ExactRole { Role = Qt::UserRole };
Q_ENUM_NS(ExactRole)

} // namespace RoleSamples

class PresenterRowsRolesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "Europe/Istanbul"); }

    void namesFollowTheEnum_data()
    {
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<QByteArrayList>("names"); // empty: refused

        QTest::newRow("unprefixed") << QByteArray("Role") << QByteArrayList{"key", "taskId", "isOn"};
        QTest::newRow("prefixed") << QByteArray("PillRole") << QByteArrayList{"key", "dayKey", "pillow", "label"};
        QTest::newRow("two-word prefix") << QByteArray("HourRowRole") << QByteArrayList{"hour", "hourLabel", "hourRows"};
        QTest::newRow("gap") << QByteArray("GapRole") << QByteArrayList{};
        QTest::newRow("not from UserRole") << QByteArray("LateRole") << QByteArrayList{};
        QTest::newRow("out of order") << QByteArray("ShuffledRole") << QByteArrayList{};
        QTest::newRow("two alike") << QByteArray("TwinRole") << QByteArrayList{};
        QTest::newRow("no Role suffix") << QByteArray("BareRole") << QByteArrayList{};
        QTest::newRow("nothing left") << QByteArray("ExactRole") << QByteArrayList{};
    }

    void namesFollowTheEnum()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(QByteArrayList, names);
        const QMetaObject &samples = RoleSamples::staticMetaObject;
        const int index = samples.indexOfEnumerator(enumName.constData());
        QVERIFY(index >= 0);

        const std::optional<QByteArrayList> derived = PresenterRowsModel::roleNamesOf(samples.enumerator(index));
        if (names.isEmpty()) {
            QVERIFY2(!derived, derived ? derived->join(' ').constData() : "");
            return;
        }
        QVERIFY(derived);
        QCOMPARE(*derived, names);
    }

    // The model answers QML's names with the values of the enum's columns.
    void modelFromAnEnumReadsByTheDerivedNames()
    {
        using namespace RoleSamples;
        std::unique_ptr<PresenterRowsModel> model(PresenterRowsModel::forRoles<PillRole>(nullptr));
        const QHash<int, QByteArray> expected{
            {PillKeyRole, "key"}, {PillDayKeyRole, "dayKey"}, {PillowRole, "pillow"}, {LabelRole, "label"}};
        QCOMPARE(model->roleNames(), expected);

        model->setRows({{QStringLiteral("mon"), QStringLiteral("2026-12-14"), true, QStringLiteral("Mon")}});
        const QVariantMap row = model->get(0);
        QCOMPARE(row.value(QStringLiteral("dayKey")).toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(row.value(QStringLiteral("label")).toString(), QStringLiteral("Mon"));
        QCOMPARE(model->data(model->index(0), PillowRole).toBool(), true);
    }

    // Rows a presenter keeps for its next rebuild stay shared with the
    // model until a value really changes: a selection moving over
    // thousands of rows must not copy every one of them.
    void unchangedValuesLeaveSharedRowsShared()
    {
        using namespace RoleSamples;
        std::unique_ptr<PresenterRowsModel> model(PresenterRowsModel::forRoles<PillRole>(nullptr));
        const QList<PresenterRowsModel::Row> kept{{QStringLiteral("mon"), QStringLiteral("2026-12-14"), false, QStringLiteral("Mon")},
                                                  {QStringLiteral("tue"), QStringLiteral("2026-12-15"), false, QStringLiteral("Tue")}};
        model->setRows(kept);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        model->setValues(0, {{PillowRole, false}, {LabelRole, QStringLiteral("Mon")}});
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model->rows()[0].constData(), kept[0].constData());

        model->setValues(1, {{PillowRole, true}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->rows()[0].constData(), kept[0].constData());
        QCOMPARE(model->data(model->index(1), PillowRole).toBool(), true);
        QCOMPARE(kept[1][2].toBool(), false);
    }
};

QTEST_GUILESS_MAIN(PresenterRowsRolesTest)
#include "tst_presenter_rows_roles.moc"
