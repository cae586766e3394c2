/*
 * Checks how hot keys are registered, pressed and dropped, mostly with a fake system in place of
 * the X server. Before each test a new manager takes ownership of a new fake, and the test keeps a
 * plain pointer to it to see what was registered and to report presses. A press goes through the
 * handler the manager installed, which answers with a status at once and leaves the action to the
 * main thread's event loop. Tests must therefore let events run before they look for an action's
 * effect. The rest covers the JSON form, the key mapping and a system without a server.
 */
#include "desktop/PelkGlobalHotkeyManager.h"
#include "desktop/PelkHotkeyKeyMap.h"
#include "desktop/PelkX11HotkeySystem.h"

#include <QThread>
#include <QtTest>

namespace {

// Stands in for the system: refuses the combinations it is told to and
// remembers what is registered.
class FakeHotkeySystem final : public PelkHotkeySystem {
public:
    struct Registration {
        quint32 keyCode;
        quint32 modifiers;
        PelkHotkeyIdentity identity;
    };
    int installHandler(Handler handler) override
    {
        // Counted so that tests can show one handler serves the manager for its whole life.
        ++installs;
        this->handler = std::move(handler);
        return 0;
    }
    std::optional<Reference> registerHotKey(quint32 keyCode, quint32 modifiers, PelkHotkeyIdentity identity) override
    {
        // A refusal uses up no reference, though the manager's own identifier still moves on.
        if (refusedKeyCodes.contains(keyCode))
            return std::nullopt;
        // References start at 1000 and identifiers at 1, so a mix-up of the two shows in the
        // comparisons.
        const Reference reference = 1000 + nextReference++;
        live.insert(reference, {keyCode, modifiers, identity});
        return reference;
    }
    void unregisterHotKey(Reference reference) override
    {
        // Recorded even if the reference is no longer live, so releasing something twice would
        // show.
        unregistered << reference;
        live.remove(reference);
    }
    // Calls the handler on the caller's thread, as a system would. The identity exists only during
    // the call, so a handler must copy what it needs later.
    int press(quint32 id, quint32 signature = PelkGlobalHotkeyManager::signature)
    {
        const PelkHotkeyIdentity identity{signature, id};
        return handler(&identity);
    }

    Handler handler;
    int installs = 0;
    QList<quint32> refusedKeyCodes;
    QMap<Reference, Registration> live;
    QList<Reference> unregistered;
    Reference nextReference = 0;
};

} // namespace

class HotkeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void identifiersCountEveryAttempt();
    void unregisterAllKeepsCountingAndTheHandler();
    void unregisterOneAndUnknownIdentifiers();
    void pressRunsTheActionOnceAfterTheHandlerReturns();
    void foreignSignaturesAndMissingIdentitiesAreNotHandled();
    void pressAfterUnregisterIsDropped();
    void descriptorJson_data();
    void descriptorJson();
    void keyAndModifierMapping();
    void withoutAnXServerRegistrationAnswersNothing();

private:
    // Not owned: valid only while m_manager holds the system it points to.
    FakeHotkeySystem *m_system = nullptr;
    std::unique_ptr<PelkGlobalHotkeyManager> m_manager;
};

void HotkeysTest::init()
{
    auto system = std::make_unique<FakeHotkeySystem>();
    // Taken before the move, which leaves the unique_ptr empty.
    m_system = system.get();
    m_manager = std::make_unique<PelkGlobalHotkeyManager>(std::move(system));
    // The handler is installed on construction, before any hot key is registered.
    QCOMPARE(m_system->installs, 1);
}

void HotkeysTest::identifiersCountEveryAttempt()
{
    const PelkHotkeyDescriptor optionCommandT(17, PelkHotkeyDescriptor::cmdOptionFlag);
    QCOMPARE(m_manager->registerHotKey(optionCommandT, [] {}), std::optional<quint32>(1));
    QCOMPARE(m_manager->registerHotKey(PelkHotkeyDescriptor(1, PelkHotkeyDescriptor::cmdShiftFlag), [] {}), std::optional<quint32>(2));
    m_system->refusedKeyCodes << 99;
    QCOMPARE(m_manager->registerHotKey(PelkHotkeyDescriptor(99, 0), [] {}), std::nullopt);
    // The refused attempt used up 3, so this one gets 4.
    QCOMPARE(m_manager->registerHotKey(PelkHotkeyDescriptor(2, 0), [] {}), std::optional<quint32>(4));

    QCOMPARE(m_system->live.size(), 3);
    // The map is sorted by reference, so its first entry is the earliest registration.
    const auto first = m_system->live.first();
    QCOMPARE(first.keyCode, 17u);
    QCOMPARE(first.modifiers, 2304u);
    QCOMPARE(first.identity.signature, 0x50454C4Bu);
    QCOMPARE(first.identity.id, 1u);
}

void HotkeysTest::unregisterAllKeepsCountingAndTheHandler()
{
    int runs = 0;
    m_manager->registerHotKey(PelkHotkeyDescriptor(17, 2304), [&] { ++runs; });
    m_manager->registerHotKey(PelkHotkeyDescriptor(18, 2304), [&] { ++runs; });
    // Releases both keys in the order they were registered but keeps the handler and the counter.
    // The next identifier is 3, so a late press of an old key cannot be taken for the new one.
    m_manager->unregisterAll();
    QVERIFY(m_system->live.isEmpty());
    QCOMPARE(m_system->unregistered, (QList<PelkHotkeySystem::Reference>{1000, 1001}));

    // Adds 10 where the old actions add 1, so a total of exactly 10 shows that none of the old
    // ones ran.
    const auto id = m_manager->registerHotKey(PelkHotkeyDescriptor(17, 2304), [&] { runs += 10; });
    QCOMPARE(id, std::optional<quint32>(3));
    QCOMPARE(m_system->installs, 1);
    QCOMPARE(m_system->press(*id), 0);
    QTRY_COMPARE(runs, 10);
}

void HotkeysTest::unregisterOneAndUnknownIdentifiers()
{
    const auto a = m_manager->registerHotKey(PelkHotkeyDescriptor(17, 2304), [] {});
    const auto b = m_manager->registerHotKey(PelkHotkeyDescriptor(18, 2304), [] {});
    // An unknown identifier is ignored and does not reach the system; nor does the repeated
    // release of a further down.
    m_manager->unregister(77);
    QCOMPARE(m_system->live.size(), 2);
    QVERIFY(m_system->unregistered.isEmpty());
    m_manager->unregister(*a);
    QCOMPARE(m_system->live.size(), 1);
    QCOMPARE(m_system->live.first().identity.id, *b);
    m_manager->unregister(*a);
    QCOMPARE(m_system->unregistered.size(), 1);
}

void HotkeysTest::pressRunsTheActionOnceAfterTheHandlerReturns()
{
    QList<QThread *> threads;
    bool handlerReturned = false;
    bool ranBeforeReturn = false;
    const auto id = m_manager->registerHotKey(PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag), [&] {
        ranBeforeReturn = !handlerReturned;
        threads << QThread::currentThread();
    });
    // The system may report the press from any thread; the action still runs on the main one.
    QThread *reporter = QThread::create([&] { QCOMPARE(m_system->press(*id), 0); });
    reporter->start();
    // Waiting blocks the main thread without running its event loop, so the action stays queued
    // and the list can be checked for emptiness without a race.
    reporter->wait();
    delete reporter;
    handlerReturned = true;
    QVERIFY(threads.isEmpty());
    QTRY_COMPARE(threads.size(), 1);
    // Another round of events gives a second, unwanted run the chance to show.
    QCoreApplication::processEvents();
    QCOMPARE(threads.size(), 1);
    QCOMPARE(threads.first(), QCoreApplication::instance()->thread());
    QVERIFY(!ranBeforeReturn);
}

void HotkeysTest::foreignSignaturesAndMissingIdentitiesAreNotHandled()
{
    int runs = 0;
    const auto id = m_manager->registerHotKey(PelkHotkeyDescriptor(17, 2304), [&] { ++runs; });
    // The identifier is a live one; the signature alone makes the handler answer -9874, its status
    // for a press that is not handled, instead of 0.
    QCOMPARE(m_system->press(*id, 0x4F544852 /* 'OTHR' */), -9874);
    QCOMPARE(m_system->handler(nullptr), -9874);
    // Gives a wrongly queued action the chance to run, or the count of 0 would prove nothing.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

void HotkeysTest::pressAfterUnregisterIsDropped()
{
    int runs = 0;
    const auto id = m_manager->registerHotKey(PelkHotkeyDescriptor(17, 2304), [&] { ++runs; });
    QCOMPARE(m_system->press(*id), 0);
    // The press was accepted while the key was registered, but its action is still waiting.
    // Unregistering before the event loop runs must cancel it.
    m_manager->unregister(*id);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

void HotkeysTest::descriptorJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("both keys") << QByteArray(R"({"keyCode":17,"carbonModifiers":2304})") << true;
    QTest::newRow("no carbonModifiers") << QByteArray(R"({"keyCode":17})") << false;
    QTest::newRow("no keyCode") << QByteArray(R"({"carbonModifiers":2304})") << false;
    QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"carbonModifiers":2304})") << false;
    // 4294967296 is 2 to the power of 32, one more than 32 unsigned bits can hold; it must be
    // refused, not wrapped to 0. The "largest" row is the last value that fits.
    QTest::newRow("too large") << QByteArray(R"({"keyCode":4294967296,"carbonModifiers":2304})") << false;
    QTest::newRow("fraction") << QByteArray(R"({"keyCode":17.5,"carbonModifiers":2304})") << false;
    // Numeric text is not converted, just as a fraction is not cut to a whole number.
    QTest::newRow("text") << QByteArray(R"({"keyCode":"17","carbonModifiers":2304})") << false;
    QTest::newRow("largest") << QByteArray(R"({"keyCode":4294967295,"carbonModifiers":0})") << true;
}

void HotkeysTest::descriptorJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    const auto decoded = Json::decodeBytes(json, [](const Json::Value &v) { return PelkHotkeyDescriptor::fromJson(v); });
    QCOMPARE(decoded.has_value(), decodes);
    if (!decoded)
        return;
    // Writing and reading back must give an equal descriptor, also at the upper limit.
    const auto again = Json::decodeBytes(Json::writeBytes(decoded->toJson(), Json::compact()),
                                         [](const Json::Value &v) { return PelkHotkeyDescriptor::fromJson(v); });
    QCOMPARE(again, decoded);
    // Of the rows that decode, only "both keys" contains 2304, so the fixed values below apply to
    // it alone.
    if (json.contains("2304")) {
        QCOMPARE(*decoded, PelkHotkeyDescriptor(17, PelkHotkeyDescriptor::cmdOptionFlag));
        QCOMPARE(qHash(*decoded), qHash(PelkHotkeyDescriptor(17, 2304)));
        // The key code is the same; different modifiers are enough to make two descriptors
        // unequal.
        QVERIFY(!(*decoded == PelkHotkeyDescriptor(17, 768)));
    }
}

void HotkeysTest::keyAndModifierMapping()
{
    using namespace PelkHotkeyKeyMap;
    QCOMPARE(keysymForKeyCode(17), std::optional<quint32>('t'));
    // Code 0 is a real key, so it must not be used to mean that no key is set.
    QCOMPARE(keysymForKeyCode(0), std::optional<quint32>('a'));
    QCOMPARE(keysymForKeyCode(49), std::optional<quint32>(' '));
    QCOMPARE(keysymForKeyCode(122), std::optional<quint32>(0xffbe));   // F1
    QCOMPARE(keysymForKeyCode(126), std::optional<quint32>(0xff52));   // Up
    // Unmapped codes answer nullopt, both in a gap between known codes and far beyond them.
    QCOMPARE(keysymForKeyCode(10), std::nullopt);
    QCOMPARE(keysymForKeyCode(4000), std::nullopt);

    QCOMPARE(modifiersForCarbonMask(PelkHotkeyDescriptor::cmdOptionFlag), std::optional(LogicalModifiers{true, true, false, false}));
    QCOMPARE(modifiersForCarbonMask(PelkHotkeyDescriptor::cmdShiftFlag), std::optional(LogicalModifiers{true, false, false, true}));
    QCOMPARE(modifiersForCarbonMask(4096), std::optional(LogicalModifiers{false, false, true, false}));
    // An empty mask is valid and means no modifiers, which is different from the nullopt for an
    // unsupported bit.
    QCOMPARE(modifiersForCarbonMask(0), std::optional(LogicalModifiers{}));
    QCOMPARE(modifiersForCarbonMask(1024), std::nullopt);   // Caps Lock is not a shortcut modifier
}

void HotkeysTest::withoutAnXServerRegistrationAnswersNothing()
{
    // Relies on no X server running as display 987. A failed connection must still leave an object
    // the manager can use.
    auto system = std::make_unique<PelkX11HotkeySystem>(QByteArray(":987"));
    QVERIFY(!system->isConnected());
    PelkGlobalHotkeyManager manager(std::move(system));
    QCOMPARE(manager.registerHotKey(PelkHotkeyDescriptor(17, 2304), [] {}), std::nullopt);
    QCOMPARE(manager.registerHotKey(PelkHotkeyDescriptor(17, 768), [] {}), std::nullopt);
    // Must cope with having nothing to release, as both registrations failed.
    manager.unregisterAll();
}

QTEST_MAIN(HotkeysTest)
#include "tst_hotkeys_desktop.moc"
