// The asset store and the dialog component's transfer: publishing and retrieving give the same
// files and fields, a second publication is version 2, records naming another store or no GUID
// are refused, concurrent publishers leave a whole manifest, a manifest's external entity is
// not read, a manifest naming a path is refused, an interrupted publication is finished or
// undone, and an asset whose folders are symbolic links is refused without touching what they
// point at, and listed as refused with the reason (also in the import dialog).
#include "platform/engine/components/EncyDialogs.h"
#include "platform/engine/components/KestorAsset.h"
#include "platform/engine/components/KestorAssetStore.h"
#include "platform/engine/components/WindowedKestorDialogs.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QAbstractButton>
#include <QDialog>
#include <QListWidget>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>

namespace qx::engine {
namespace {

using qx::test::writeTextFile;

// The marker makes a file that can't be opened differ from an empty one when contents are
// compared.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file names and contents of a folder.
QMap<QString, QByteArray> filesOf(const QString& folder) {
  QMap<QString, QByteArray> files;
  // Without NoSymLinks the filter also lists links to files, and Hidden adds dot files. A copied
  // link or a leftover temporary file thus shows up as an extra key and fails the comparison.
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
    files.insert(info.fileName(), readAll(info.filePath()));
  return files;
}

// Every file below a folder (relative paths) with its contents.
QMap<QString, QByteArray> treeOf(const QString& folder) {
  QMap<QString, QByteArray> files;
  // Without FollowSymlinks the iterator does not descend into linked folders, so the result
  // describes what lies in this tree itself. Comparing two such maps, one taken before and one
  // after, reveals a deleted, added or changed file.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(QDir(folder).relativeFilePath(path), readAll(path));
  }
  return files;
}

// The program's settings forwarder as far as the store reads it.
class FakeSettings : public qx::com::Object {
  Q_OBJECT
 public:
  // The value is static because the registry creates the object, and the tests hold no pointer to
  // it. It outlives a single test, so SetUp sets it afresh each time.
  static QString& folder() {
    static QString value;
    return value;
  }
  Q_INVOKABLE QString QXDUtilsVB_ReadSetting(const QString&, const QString& section, const QString& key,
                                             const QString& defaultValue) {
    // An empty folder stands for a setting that was not made: the caller gets its own default
    // back, as for other sections and keys.
    return section == u"QX Kestor" && key == u"AssetStoreFolder" && !folder().isEmpty() ? folder() : defaultValue;
  }
};

// Gives each test its own store and source folder and a settings object that leads the component
// to that store. Tests work either through transfer, which goes the component's way with message
// boxes, or directly on a KestorAssetStore over the same folder.
class KestorStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qx::win::MessageBoxService::reset();
    // The running test's name is part of the path, so tests don't see each other's stores. What an
    // earlier run left there is removed next, since several tests count versions or entries.
    root = qx::test::testRoot() + QStringLiteral("/kestor-") + QString::fromLatin1(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(root).removeRecursively();
    storeFolder = root + QStringLiteral("/store");
    source = root + QStringLiteral("/source");
    writeTextFile(source + QStringLiteral("/model.xml"), "<model/>");
    // The length 11 takes in the literal's closing zero byte after its ten characters. Together
    // with FF D8, which is not valid UTF-8, this shows up any handling of the content as text.
    writeTextFile(source + QStringLiteral("/picture.jpg"), QByteArray("\xff\xd8 picture", 11));
    // The subfolder and the link below are bait: a publication takes the regular files directly in
    // the folder, so neither may turn up in the store or in a retrieved copy.
    writeTextFile(source + QStringLiteral("/sub/ignored.xml"), "<sub/>");
    QFile::link(source + QStringLiteral("/model.xml"), source + QStringLiteral("/link.xml"));
    FakeSettings::folder() = storeFolder;
    qx::com::registerClass<FakeSettings>(QStringLiteral("QXUtils.QXDUtilsVB"), {}, qx::com::Instancing::GlobalMultiUse);
  }
  void TearDown() override {
    // The shared instance is released before its class is unregistered, so the next test starts
    // with a new registration and a new object.
    qx::com::releaseGlobalInstances();
    qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
  }

  // An empty GUID asks for a new asset when publishing, and an empty server leaves the choice to
  // the configured store. The fixed type, community and description are there to be compared after
  // a transfer.
  static qx::com::Ptr<KestorAsset> record(const QString& name, const QString& guid = {}, const QString& server = {}) {
    auto r = qx::com::makePtr<KestorAsset>();
    r->AssetName = name;
    r->AssetGUID = guid;
    r->AssetServerURL = server;
    r->AssetType = QStringLiteral("Process");
    r->AssetCommunity = QStringLiteral("Sales");
    r->AssetShortDesc = QStringLiteral("Order handling");
    return r;
  }
  // The component's transfer, called by name as the program calls it.
  static bool transfer(bool publish, const QString& folder, const qx::com::Ptr<KestorAsset>& rec, QVariant* out) {
    auto dialogs = qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}"));
    QVariant f = folder;
    QVariant r = qx::com::toVariant(rec);
    QVariant transferred;
    // The last three arguments go by reference, and the component hands its result back through
    // the final one. On a refusal it stays an invalid variant, which the refusal tests check
    // through out.
    const bool done = qx::com::call(dialogs, "TransferKestorAsset",
                                    {publish, qx::com::byRef(f), qx::com::byRef(r), qx::com::byRef(transferred)})
                          .toBool();
    if (out) *out = transferred;
    return done;
  }
  static QString text(const QVariant& asset, const char* name) { return qx::com::get(asset, QLatin1String(name)).toString(); }

  QString root, storeFolder, source;
};

TEST_F(KestorStoreTest, PublishAndRetrieveGiveTheSameFilesAndFields) {
  QVariant published;
  ASSERT_TRUE(transfer(true, source, record("Order to Cash"), &published));
  const QString guid = text(published, "AssetGUID");
  KestorAssetStore store(storeFolder);
  EXPECT_NE(qx::com::createObject(QString::fromLatin1(kKestorAssetClassId)).get(), nullptr);
  // 32 hex digits and 4 hyphens make 36, so the GUID is stored without braces. The retrieval below
  // adds braces and capitals and must still find the asset.
  EXPECT_EQ(guid.size(), 36);
  EXPECT_EQ(text(published, "AssetName"), "Order to Cash");
  EXPECT_EQ(text(published, "AssetVersion"), "1");
  EXPECT_EQ(text(published, "AssetType"), "Process");
  EXPECT_EQ(text(published, "AssetCommunity"), "Sales");
  EXPECT_EQ(text(published, "AssetShortDesc"), "Order handling");
  EXPECT_EQ(text(published, "AssetServerURL"), store.url());
  EXPECT_EQ(text(published, "AssetRESTURL"), store.url() + "/oslc/assets/" + guid);
  // A trailing slash must not turn the store's own address into that of another store, or records
  // written that way would be refused.
  EXPECT_TRUE(store.isStoreUrl(text(published, "AssetServerURL") + "/"));
  EXPECT_TRUE(text(published, "AssetWEBURL").startsWith("file://"));

  // Retrieving by a record made from what was published (braces and capitals are the same GUID).
  auto again = record("", QStringLiteral("{%1}").arg(guid.toUpper()), text(published, "AssetServerURL"));
  const QString target = root + QStringLiteral("/retrieved");
  QVariant retrieved;
  ASSERT_TRUE(transfer(false, target, again, &retrieved));
  const QMap<QString, QByteArray> expected{{"model.xml", "<model/>"}, {"picture.jpg", QByteArray("\xff\xd8 picture", 11)}};
  EXPECT_EQ(filesOf(target), expected) << "regular files only: no subfolder, no link";
  for (const char* field : {"AssetGUID", "AssetName", "AssetVersion", "AssetType", "AssetCommunity", "AssetShortDesc",
                            "AssetRESTURL", "AssetWEBURL", "AssetServerURL"})
    EXPECT_EQ(text(retrieved, field), text(published, field)) << field;

  KestorAssetEntry entry;
  ASSERT_TRUE(store.read(guid, &entry, nullptr));
  EXPECT_EQ(entry.publisher, qEnvironmentVariable("USER"));
  EXPECT_FALSE(entry.created.isEmpty());
  // Messages are for refusals alone: the refusal tests expect exactly one box, a successful
  // transfer none.
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(KestorStoreTest, ASecondPublicationIsVersionTwoWithItsOwnFiles) {
  QVariant first;
  ASSERT_TRUE(transfer(true, source, record("Order to Cash"), &first));
  const QString guid = text(first, "AssetGUID");
  // Removing a file between the publications shows that a version replaces the file set. If the
  // new files were merely copied over the old ones, picture.jpg would still be retrieved.
  QFile::remove(source + QStringLiteral("/picture.jpg"));
  writeTextFile(source + QStringLiteral("/model.xml"), "<model version='2'/>");
  QVariant second;
  // The GUID in the record is what makes this a new version of the asset instead of a second
  // asset. The name is taken from the new record.
  ASSERT_TRUE(transfer(true, source, record("Order to Cash, revised", guid), &second));
  EXPECT_EQ(text(second, "AssetGUID"), guid);
  EXPECT_EQ(text(second, "AssetVersion"), "2");
  EXPECT_EQ(text(second, "AssetName"), "Order to Cash, revised");

  const QString target = root + QStringLiteral("/retrieved");
  ASSERT_TRUE(transfer(false, target, record("", guid), nullptr));
  EXPECT_EQ(filesOf(target), (QMap<QString, QByteArray>{{"model.xml", "<model version='2'/>"}}));
  KestorAssetStore store(storeFolder);
  const QList<KestorAssetEntry> all = store.list();
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].version, "2");
  // Nothing but the two lasting entries may remain: staging folders and the previous version's
  // files are gone once a publication has ended.
  EXPECT_EQ(QDir(storeFolder + u'/' + guid).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"files", "manifest.xml"}));
}

TEST_F(KestorStoreTest, RecordsThatNameAnotherStoreOrNoGuidAreRefused) {
  QVariant first;
  // A real asset has to exist first. The row with another server then fails because of the server,
  // not because its GUID is unknown, and the path row ends in a GUID that does exist.
  ASSERT_TRUE(transfer(true, source, record("Known"), &first));
  const QString guid = text(first, "AssetGUID");
  qx::win::MessageBoxService::reset();
  // The row "../store/" plus the GUID leads, taken as a path, back to the real asset. It must be
  // refused all the same, because what is not a GUID may not be used to build a path.
  const struct {
    const char* what;
    bool publish;
    qx::com::Ptr<KestorAsset> rec;
  } cases[] = {
      {"publish to another store", true, record("X", {}, QStringLiteral("file:///elsewhere/assets"))},
      {"retrieve from another store", false, record("X", guid, QStringLiteral("https://assets.example.com"))},
      {"publish under a path", true, record("X", QStringLiteral("../../outside"))},
      {"retrieve a path", false, record("X", QStringLiteral("../store/") + guid)},
      {"retrieve braces around nothing", false, record("X", QStringLiteral("{}"))},
      {"retrieve without a GUID", false, record("X")},
      {"retrieve an unknown asset", false, record("X", QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"))},
      {"no record", true, nullptr},
  };
  const QStringList before = QDir(storeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const auto& c : cases) {
    qx::win::MessageBoxService::reset();
    const QString target = root + QStringLiteral("/target");
    QVariant out;
    // Publishing gets the real source folder, so its rows can fail only because of the record.
    // Retrieving gets a folder that doesn't exist yet.
    EXPECT_FALSE(transfer(c.publish, c.publish ? source : target, c.rec, &out)) << c.what;
    EXPECT_FALSE(out.isValid()) << c.what;
    EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 1) << c.what;
    // A refusal must come before the target folder is made, not after an empty one has been left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(target)) << c.what;
  }
  EXPECT_EQ(QDir(storeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/outside")));
}

// Changes the setting between calls of configured(), which therefore has to read it each time. The
// cases are an absolute folder, a relative one, an empty setting and no settings object.
TEST_F(KestorStoreTest, TheSettingNamesTheStoreElseTheUsersDataFolder) {
  EXPECT_EQ(KestorAssetStore::configured().folder(), storeFolder);
  // A relative folder is placed below the user's data folder, not below the working directory,
  // which would depend on where the program was started.
  FakeSettings::folder() = QStringLiteral("my assets");
  EXPECT_EQ(KestorAssetStore::configured().folder(), qEnvironmentVariable("XDG_DATA_HOME") + "/my assets");
  FakeSettings::folder().clear();
  EXPECT_EQ(KestorAssetStore::configured().folder(), qEnvironmentVariable("XDG_DATA_HOME") + "/qxmodeler/assets");
  // Releasing the shared object comes first, as in TearDown, which repeats both calls after this
  // test. With the class gone, configured() has to fall back to the default without an error.
  qx::com::releaseGlobalInstances();
  qx::com::unregisterClass(QStringLiteral("QXUtils.QXDUtilsVB"));
  EXPECT_EQ(KestorAssetStore::configured().folder(), KestorAssetStore::defaultFolder()) << "no settings forwarder";
}

TEST_F(KestorStoreTest, ManifestsAreReadWithoutOutsideEntitiesAndNeverNamePaths) {
  KestorAssetStore store(storeFolder);
  KestorAssetEntry entry;
  entry.name = QStringLiteral("Inner");
  // publish writes the new GUID back into the entry it was given. The tests that call the store
  // directly rely on this to find the asset's folder.
  ASSERT_TRUE(store.publish(source, entry, nullptr));
  const QString guid = entry.guid;
  const QString manifest = storeFolder + u'/' + guid + QStringLiteral("/manifest.xml");
  const QString secret = root + QStringLiteral("/secret.txt");
  writeTextFile(secret, "TOP SECRET");
  // If the entity were resolved, the name would be "x" followed by the content of secret.txt. The
  // manifest is otherwise sound, so reading must succeed and yield just "x".
  writeTextFile(manifest, QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE KestorAsset [<!ENTITY s SYSTEM \"file://%1\">]>\n"
                                         "<KestorAsset><GUID>%2</GUID><Name>x&s;</Name><Version>1</Version>"
                                         "<Files><File name=\"model.xml\"/></Files></KestorAsset>")
                              .arg(secret, guid)
                              .toUtf8());
  KestorAssetEntry read;
  QString error;
  ASSERT_TRUE(store.read(guid, &read, &error)) << error.toStdString();
  EXPECT_EQ(read.name, "x") << "the entity stays unresolved";

  // A manifest naming a file outside the asset is refused; nothing is copied.
  writeTextFile(secret, "TOP SECRET");
  writeTextFile(manifest, QStringLiteral("<KestorAsset><GUID>%1</GUID><Name>x</Name><Files><File name=\"../../secret.txt\"/>"
                                         "</Files></KestorAsset>")
                              .arg(guid)
                              .toUtf8());
  const QString target = root + QStringLiteral("/target");
  EXPECT_FALSE(store.retrieve(guid, target, &read, &error));
  EXPECT_TRUE(filesOf(target).isEmpty());
  // This is the store's one asset, so a single refused manifest leaves the list empty. A listing
  // does not fail as a whole because of one bad asset.
  EXPECT_TRUE(store.list().isEmpty()) << "an unreadable manifest is left out of the listing";
}

// Builds by hand the folder states a publication can stop in, then lets retrieve find them. Files
// and manifest must come out of the same version, whichever of the two it is.
TEST_F(KestorStoreTest, AnInterruptedPublicationIsFinishedOrUndone) {
  KestorAssetStore store(storeFolder);
  KestorAssetEntry entry;
  entry.name = QStringLiteral("Steady");
  ASSERT_TRUE(store.publish(source, entry, nullptr));
  const QString assetDir = storeFolder + u'/' + entry.guid;
  // The genuine version 1 manifest is the pattern for both cases, so the GUID and file names stay
  // right and only the version differs in the staged copy.
  const QString manifest = readAll(assetDir + QStringLiteral("/manifest.xml"));
  const struct {
    const char* what;
    bool swapped;  // the new files had been moved in when it stopped
    QByteArray expectedModel;
  } cases[] = {
      {"stopped before the swap: the old version stays", false, "<model/>"},
      {"stopped after the files moved in: the new version is finished", true, "<new/>"},
  };
  for (const auto& c : cases) {
    // Each case rebuilds the whole folder, because the recovery in the case before has changed the
    // manifest and files and cleared away the staging entries.
    writeTextFile(assetDir + QStringLiteral("/manifest.xml"), manifest.toUtf8());
    QDir(assetDir + QStringLiteral("/files")).removeRecursively();
    writeTextFile(assetDir + QStringLiteral("/files/model.xml"), "<model/>");
    writeTextFile(assetDir + QStringLiteral("/files/picture.jpg"), "old picture");
    // Version 7 is a number that ordinary publishing would not reach here after version 1, so the
    // version read later tells which of the two manifests was used.
    QString staged = QString(manifest).replace("<Version>1</Version>", "<Version>7</Version>");
    writeTextFile(assetDir + QStringLiteral("/manifest.new"), staged.toUtf8());
    writeTextFile(assetDir + QStringLiteral("/files.new/model.xml"), "<new/>");
    writeTextFile(assetDir + QStringLiteral("/files.new/picture.jpg"), "new picture");
    if (c.swapped) {
      // The swap's two renames in their order: files has to give up its name before files.new can
      // take it. Afterwards files holds the new content, files.old the previous one, and
      // manifest.new still waits to replace manifest.xml.
      QDir(assetDir).rename("files", "files.old");
      QDir(assetDir).rename("files.new", "files");
    }
    const QString target = root + QStringLiteral("/target");
    QDir(target).removeRecursively();
    KestorAssetEntry read;
    QString error;
    // No separate repair call is made: retrieving must itself settle the interrupted state before
    // it copies, or it would pair new files with the old manifest.
    ASSERT_TRUE(store.retrieve(entry.guid, target, &read, &error)) << c.what << error.toStdString();
    EXPECT_EQ(readAll(target + QStringLiteral("/model.xml")), c.expectedModel) << c.what;
    EXPECT_EQ(read.version, c.swapped ? "7" : "1") << c.what;
    // In both cases manifest.new, files.new and files.old must be gone, so that the next
    // publication doesn't meet remains of this one.
    EXPECT_EQ(QDir(assetDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"files", "manifest.xml"}))
        << c.what;
  }
}

// An asset folder from someone else (a shared store) whose own folder, manifest, files or
// staging folders are symbolic links to a folder outside the store: retrieving and publishing
// are refused with the reason, and nothing there is deleted, read or written.
TEST_F(KestorStoreTest, AnAssetWhoseFoldersAreLinksIsRefusedAndNothingOutsideIsTouched) {
  KestorAssetStore store(storeFolder);
  // The first two rows are staging entries that a finished asset doesn't have, so a link there is
  // simply added. In the other rows the link takes the place of something real.
  const struct {
    const char* link;    // the entry of the asset folder that is a link ("" the asset folder itself)
    const char* target;  // what it points at, below the outside folder
  } cases[] = {
      {"files.new", ""}, {"files.old", ""}, {"files", "files"}, {"manifest.xml", "manifest.xml"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    KestorAssetEntry entry;
    entry.name = QStringLiteral("Linked");
    // The entry has no GUID, so each round publishes a new asset. Linked assets from earlier
    // rounds stay in the store, which is why later checks look for this round's GUID instead of
    // counting refusals.
    ASSERT_TRUE(store.publish(source, entry, nullptr));
    const QString assetDir = storeFolder + u'/' + entry.guid;
    // Outside: a file of the user's and a whole asset of its own.
    const QString outside = root + QStringLiteral("/outside-") + QString::fromLatin1(c.link);
    // The outside folder gets this asset's manifest and both of its files, so following the link
    // would work. Failure can then only be due to the link itself, and precious.txt would show a
    // cleanup that deleted through it.
    writeTextFile(outside + QStringLiteral("/precious.txt"), "the user's own");
    QFile::copy(assetDir + QStringLiteral("/manifest.xml"), outside + QStringLiteral("/manifest.xml"));
    writeTextFile(outside + QStringLiteral("/files/model.xml"), "<outside/>");
    writeTextFile(outside + QStringLiteral("/files/picture.jpg"), "outside picture");
    const QMap<QString, QByteArray> before = treeOf(outside);

    const QString link = c.link[0] ? assetDir + u'/' + QString::fromLatin1(c.link) : assetDir;
    // A link can't be created under a name that is taken, so the real entry goes first. For
    // files.new and files.old there is nothing to remove, and the failing remove does no harm.
    if (QFileInfo(link).isDir()) QDir(link).removeRecursively();
    else QFile::remove(link);
    ASSERT_TRUE(QFile::link(outside + u'/' + QString::fromLatin1(c.target), link));

    qx::win::MessageBoxService::reset();
    const QString target = root + QStringLiteral("/target");
    QDir(target).removeRecursively();
    QVariant out;
    EXPECT_FALSE(transfer(false, target, record("", entry.guid), &out));
    // An assertion rather than an expectation, since the next line reads the first recorded
    // message and must not run on an empty list.
    ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
    const QString said = qx::win::MessageBoxService::recorded()[0].request.text;
    // The message must hold the full path of the link, so the user can tell which entry of the
    // asset folder caused the refusal.
    EXPECT_TRUE(said.contains(QStringLiteral("symbolic link")) && said.contains(link)) << said.toStdString();
    EXPECT_TRUE(treeOf(target).isEmpty()) << "nothing retrieved";

    KestorAssetEntry again;
    // With the GUID set, publish aims at the linked asset as its next version. That path clears
    // and fills staging folders, so the links have to be noticed before any of that starts.
    again.guid = entry.guid;
    QString error;
    EXPECT_FALSE(store.publish(source, again, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();
    KestorAssetEntry read;
    EXPECT_FALSE(store.read(entry.guid, &read, &error));
    QList<KestorAssetStore::Refused> refused;
    for (const KestorAssetEntry& listed : store.list(&refused)) EXPECT_NE(listed.guid, entry.guid);
    // Listed as refused with the reason, by the store and in the import dialog, where it cannot
    // be chosen.
    const auto named = std::find_if(refused.cbegin(), refused.cend(),
                                    [&](const KestorAssetStore::Refused& r) { return r.guid == entry.guid; });
    ASSERT_NE(named, refused.cend());
    EXPECT_TRUE(named->reason.contains(QStringLiteral("symbolic link")) && named->reason.contains(link))
        << named->reason.toStdString();
    QStringList rows;
    // Starts as true so that only a row really found with its selectable flag off can turn it
    // false.
    bool choosable = true;
    // The handler has to be in place before import opens its dialog below. It switches to the
    // asset list, notes this asset's row and presses Cancel, which ends the dialog and makes
    // import return false.
    qx::ui::onNextModalDialog([&](QDialog* d) {
      d->findChild<QAbstractButton*>(QStringLiteral("optAsset"))->click();
      const QListWidget* list = d->findChild<QListWidget*>(QStringLiteral("assets"));
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(entry.guid)) {
          rows << list->item(i)->text();
          choosable = list->item(i)->flags() & Qt::ItemIsSelectable;
        }
      d->findChild<QAbstractButton*>(QStringLiteral("cmdCancel"))->click();
    });
    ImportDialogRequest request;
    EXPECT_FALSE(WindowedKestorDialogs().import(request));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("refused")) && rows[0].contains(QStringLiteral("symbolic link")))
        << rows[0].toStdString();
    EXPECT_FALSE(choosable);

    // Compared last, so that it covers the retrieval, the publication, the direct read, the
    // listing and the dialog together.
    EXPECT_EQ(treeOf(outside), before) << "nothing outside the store is deleted or written";
  }
}

// Run in child processes by the test below: publishes the asset of QX_KESTOR_GUID from
// QX_KESTOR_SOURCE to QX_KESTOR_STORE QX_KESTOR_ROUNDS times.
TEST(KestorStoreChild, DISABLED_Publish) {
  KestorAssetStore store(qEnvironmentVariable("QX_KESTOR_STORE"));
  // An unset variable gives 0, so the test does nothing when disabled tests are run without the
  // parent's environment.
  const int rounds = qEnvironmentVariableIntValue("QX_KESTOR_ROUNDS");
  for (int i = 0; i < rounds; ++i) {
    KestorAssetEntry entry;
    entry.guid = qEnvironmentVariable("QX_KESTOR_GUID");
    // The process number makes the name differ from the parent's plain "Shared", so the parent can
    // see that the final manifest came from a child.
    entry.name = QStringLiteral("Shared %1").arg(QCoreApplication::applicationPid());
    QString error;
    // A failure here ends the child with a non-zero exit code, which the parent checks. Meeting
    // the other publisher must therefore not count as an error: publish has to get its turn.
    ASSERT_TRUE(store.publish(qEnvironmentVariable("QX_KESTOR_SOURCE"), entry, &error)) << error.toStdString();
  }
}

TEST_F(KestorStoreTest, TwoProcessesPublishingOneAssetLeaveAWholeManifest) {
  KestorAssetStore store(storeFolder);
  KestorAssetEntry entry;
  entry.name = QStringLiteral("Shared");
  // Makes version 1 and the GUID that both children then publish under, so they compete for the
  // same folder from their first round on.
  ASSERT_TRUE(store.publish(source, entry, nullptr));
  constexpr int kRounds = 15;
  QList<QProcess*> children;
  for (int i = 0; i < 2; ++i) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_KESTOR_STORE", storeFolder);
    env.insert("QX_KESTOR_SOURCE", source);
    env.insert("QX_KESTOR_GUID", entry.guid);
    env.insert("QX_KESTOR_ROUNDS", QString::number(kRounds));
    p->setProcessEnvironment(env);
    // Starts this same test program again, limited to the publishing test. The second option is
    // needed because tests with the DISABLED_ prefix are skipped even when the filter names them.
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=KestorStoreChild.DISABLED_Publish", "--gtest_also_run_disabled_tests"});
    children << p;
  }
  // Waiting begins only after both children have been started, so that their rounds can overlap.
  // The limit is 120,000 ms, two minutes for each wait.
  for (QProcess* p : children) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    delete p;
  }
  KestorAssetEntry read;
  QString error;
  ASSERT_TRUE(store.read(entry.guid, &read, &error)) << error.toStdString();
  // 1 + 2 * 15 = 31. If two publishers read the same version and both wrote the next one, a number
  // would be used twice and the final version would fall short.
  EXPECT_EQ(read.version, QString::number(1 + 2 * kRounds)) << "no publication was lost";
  EXPECT_TRUE(read.name.startsWith("Shared "));
  const QString target = root + QStringLiteral("/target");
  ASSERT_TRUE(store.retrieve(entry.guid, target, &read, &error)) << error.toStdString();
  // QMap returns its keys sorted, so the names can be compared in a fixed order. The retrieval
  // also shows that the manifest and the files folder still fit together after the contest.
  EXPECT_EQ(filesOf(target).keys(), (QStringList{"model.xml", "picture.jpg"}));
}

}  // namespace
}  // namespace qx::engine

#include "KestorAssetStoreTest.moc"
