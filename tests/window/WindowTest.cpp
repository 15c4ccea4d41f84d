/*
 * Tests the main window by pressing its buttons and keys and checking its pixels, dialogs, saved
 * files and memory use. Qt Test runs the private slots one after another, and a slot ending in
 * _data supplies the rows for the slot it is named after. Expected pictures come from the core's
 * own drawing, where equality must be exact, and from the design and the committed images, which
 * catch mistakes in the core itself. A test that opens a dialog queues its answer first, because
 * the press returns only after the dialog has closed.
 */
#include "app/TApplication.h"
#include "core/Error.h"
#include "core/JpegEncoder.h"
#include "core/NumberFont.h"
#include "core/NumberPicture.h"
#include "tests/support/Pictures.h"
#include "tests/window/WindowDrivers.h"
#include "ui/ErrorBox.h"
#include "ui/Unit1.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using namespace nomer::test;

// The tests that need a window build their own TForm1 on the stack, so a number or picture doesn't
// carry over from one test to the next. The application object, and with it the clipboard, is
// shared by them all.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void TheFormHoldsItsDesignedValues()
    {
        TForm1 window;
        // Constructing the form is enough to set the global pointer; nothing in the test assigns
        // it.
        QCOMPARE(Form1, &window);
        QCOMPARE(window.windowTitle(), QString::fromUtf8("ОПРЕДЕЛЕНИЕ СЕРИЙНОГО НОМЕРА ДИСКА C:\\"));
        QCOMPARE(window.Image1->geometry(),
                 QRect(8, 8, nomer::test::DesignedPictureWidth, nomer::test::DesignedPictureHeight));
        QCOMPARE(window.Button1->geometry(), QRect(8, 104, 385, 25));
        QCOMPARE(window.Button2->geometry(), QRect(8, 136, 385, 25));
        QCOMPARE(window.Button1->text(), QString::fromUtf8("ОПРЕДЕЛИТЬ НОМЕР ДИСКА C:\\"));
        QCOMPARE(window.Button2->text(), QString::fromUtf8("СОХРАНИТЬ НОМЕР, КАК ФАЙЛ  NOMER_C.JPG"));
        QCOMPARE(window.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(window.font().pointSize(), 8);
        QCOMPARE(window.font().bold(), false);
        QCOMPARE(window.Image1->focusPolicy(), Qt::NoFocus);
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("Button1")) == window.Button1);
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("Button2")) == window.Button2);
        // Together with the two lookups by name, the count shows that the form has no further push
        // button.
        QCOMPARE(window.findChildren<QPushButton*>().size(), 2);
    }

    void TheWindowIsFittedFrozenAndCentredBeforeItIsShown()
    {
        TForm1 window;
        QVERIFY(!window.isVisible());
        // The width is 8 + 385 + 8 = 401 and the height 136 + 25 + 8 = 169.
        QCOMPARE(window.size(), QSize(401, 169)); // 8 pixels beyond the second button
        QCOMPARE(window.minimumSize(), QSize(401, 169));
        QCOMPARE(window.maximumSize(), QSize(401, 169));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The 28 taken off the height places the window 14 pixels above the true centre. On a 1920
        // x 1080 screen the position is (759, 441), both halves truncated.
        QCOMPARE(window.pos(), QPoint((screen.width() - 401) / 2, (screen.height() - 169 - 28) / 2));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The minimum and maximum sizes are equal, so Qt clamps any resize back to them.
        window.resize(600, 400); // as a drag on the border would ask
        QCOMPARE(window.size(), QSize(401, 169));
    }

    void FocusStartsOnTheFirstButtonAndTabSkipsThePicture()
    {
        TForm1 window;
        window.show();
        // Being exposed isn't enough here: focusWidget() is null until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.Button1);
        // Three steps go once round and on again, so a picture or other widget in the tab order
        // would show up at one of them. The casts give the list a single element type.
        for (QWidget* next : {static_cast<QWidget*>(window.Button2), static_cast<QWidget*>(window.Button1),
                              static_cast<QWidget*>(window.Button2)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // The committed pictures are the designed ones: made once, they stand for the design where the core may err.
    void TheReferencePicturesHaveTheDesignedLayout_data()
    {
        // The column types must match those in QFETCH exactly, or the fetch fails.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("ratio");
        QTest::newRow("designed density") << QStringLiteral("0001FFFF.png") << 1.0;
        QTest::newRow("twice the density") << QStringLiteral("0001FFFF-2x.png") << 2.0;
    }

    void TheReferencePicturesHaveTheDesignedLayout()
    {
        QFETCH(QString, name);
        QFETCH(double, ratio);
        // No window is needed. A picture that couldn't be read fails too, since it arrives as 0 x
        // 0 and the size is checked first.
        const std::string fault = DesignedLayoutFault(CommittedReference(name), "0001FFFF", ratio);
        QVERIFY2(fault.empty(), fault.c_str());
    }

    void TheNumberShownIsTheCommittedPicture()
    {
        TForm1 window;
        QVERIFY(ShownWithNumber(window, "0001FFFF"));
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        // Placed before the look at the font, so that it runs with whichever face is installed;
        // QSKIP leaves the test at once.
        QVERIFY(ScreenShows(window, window.Image1->Picture()));
        const std::string face = nomer::NumberFont().Family();
        if (face != ReferenceFace)
            QSKIP(("the face is " + face + ", not the committed picture's " + ReferenceFace +
                   ": its glyphs differ too much to compare pixels; the designed layout is checked instead")
                      .c_str());
        // Compared with a tolerance, as glyph edges differ a little between FreeType releases;
        // ReferenceFault sets the limits.
        const std::string fault =
            ReferenceFault(window.Image1->Picture(), CommittedReference(QStringLiteral("0001FFFF.png")));
        QVERIFY2(fault.empty(), fault.c_str());
    }

    void ThePictureIsBlankUntilTheFirstButtonDrawsTheNumber()
    {
        TForm1 window;
        QVERIFY(ShownWithNumber(window, "0001FFFF"));
        // The default arguments give the filled picture without text at a ratio of 1.
        const nomer::NumberPicture blank = ReferencePicture();
        QVERIFY(SamePixels(window.Image1->Picture(), blank));
        QVERIFY(ScreenShows(window, blank));
        // The same blank picture judged without the core: an empty text makes any pixel that isn't
        // the fill a fault.
        std::string fault = DesignedLayoutFault(window.Image1->Picture(), "");
        QVERIFY2(fault.empty(), fault.c_str());

        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(SamePixels(window.Image1->Picture(), ReferencePicture("0001FFFF")));
        QVERIFY(ScreenShows(window, ReferencePicture("0001FFFF")));
        // What the screen shows (the same pixels), against the design.
        fault = DesignedLayoutFault(window.Image1->Picture(), "0001FFFF");
        QVERIFY2(fault.empty(), fault.c_str());

        // The number is asked for afresh on every press.
        window.SetSerialSource([] { return nomer::SerialText("ABCDEF01"); });
        // The new number goes over an old one. If the press didn't fill the picture again first,
        // ink of 0001FFFF would remain between the new glyphs and the comparison would fail.
        QTest::keyClick(window.Button1, Qt::Key_Space);
        QVERIFY(ScreenShows(window, ReferencePicture("ABCDEF01")));
    }

    void EnterKeypadEnterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // The keypad's Enter has a key code of its own and arrives with the keypad modifier, so it
        // needs a separate row.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    }

    void EnterKeypadEnterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TForm1 window;
        window.SetSerialSource([] { return nomer::SerialText("0001FFFF"); });
        window.show();
        // The keys go to whichever widget has the focus, and there is none before the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QVERIFY(ScreenShows(window, ReferencePicture("0001FFFF")));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.Button2);
        SaveDialogSeen seen;
        // Cancelling is enough, as this test asks only whether the key opened the dialog. The
        // helper sets shown before it calls this.
        AnswerNextSaveDialog(seen, [](QFileDialog* dialog) { dialog->reject(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        // Can be checked straight away only because the key press doesn't return before the dialog
        // is closed.
        QVERIFY(seen.shown);
    }

    void TheErrorBoxIsAttachedToTheWindowEvenWhenAnotherWindowIsActive()
    {
        TForm1 window;
        // The return type is spelled out because the body only throws; otherwise it would be
        // deduced as void, which doesn't fit a source of SerialText.
        window.SetSerialSource([]() -> nomer::SerialText { throw nomer::Error("Disk not ready"); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.show();
        other.activateWindow();
        // From here on the other window is the active one, so a box that attached itself to the
        // active window would get the wrong parent.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        MessageBoxSeen seen;
        AnswerNextMessageBox(seen);
        // click() sends no mouse event, so the press itself doesn't make this window active again.
        window.Button1->click();
        QVERIFY(seen.shown);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // Checked on its own because the comparison below would also hold if both pointers were
        // null.
        QVERIFY(seen.transientParent != nullptr);
        QCOMPARE(seen.transientParent, window.windowHandle());
    }

    void TheSaveDialogTellsFileTypesByNameWithoutOpeningFiles()
    {
        // Contents that contradict the names: a lookup that read the files would name the other type.
        QTemporaryDir folder;
        // Real JPEG data goes under a name without an extension, and plain text under a .jpg name.
        const QByteArray jpeg = Encoded(ReferencePicture("0001FFFF"));
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("picture"), jpeg},
                                          std::pair{QStringLiteral("notes.jpg"), QByteArray("plain words\n")}}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QMimeDatabase types;
        // Confirms the trap works: a lookup that may read the contents does call the extensionless
        // file a JPEG.
        QCOMPARE(types.mimeTypeForFile(folder.filePath(QStringLiteral("picture"))).name(),
                 QStringLiteral("image/jpeg"));
        // The expected descriptions come from the same type database, so the test doesn't depend
        // on its wording or language. A name without an extension should give the generic binary
        // type.
        const QString byNameOfPicture = types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment();
        const QString byNameOfNotes = types.mimeTypeForName(QStringLiteral("image/jpeg")).comment();

        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString listedPicture, listedNotes;
        SaveDialogSeen seen;
        AnswerNextSaveDialog(seen, [&](QFileDialog* dialog) {
            // The types the dialog's own file list shows, worked out by its own thread as a user browses.
            auto* model = dialog->findChild<QFileSystemModel*>();
            dialog->setDirectory(folder.path());
            const auto listed = [&](const QString& name) { return model->type(model->index(folder.filePath(name))); };
            // qWaitFor with an int limit builds without conversion warnings on Qt 6.4 and 6.8 alike.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // The model's background thread fills in the types, so a description stays
                    // empty until its file has been looked at.
                    return !listed(QStringLiteral("picture")).isEmpty() &&
                           !listed(QStringLiteral("notes.jpg")).isEmpty();
                },
                10000));
            // Copied out while the dialog is open; its model isn't available once the press has
            // returned.
            listedPicture = listed(QStringLiteral("picture"));
            listedNotes = listed(QStringLiteral("notes.jpg"));
            dialog->reject();
        });
        window.Button2->click();
        QVERIFY(seen.shown);
        QCOMPARE(listedPicture, byNameOfPicture);
        QCOMPARE(listedNotes, byNameOfNotes);
    }

    void ThePictureSaysTheNumberToScreenReaders()
    {
        TForm1 window;
        QVERIFY(ShownWithNumber(window, "E82C3301"));
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(window.Image1);
        QVERIFY(picture != nullptr);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        // Before the first press there is no number, so the name is empty.
        QCOMPARE(picture->text(QAccessible::Name), QString());

        window.Button1->click();
        // The characters are separated by commas, so the number is given as eight single items.
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("E, 8, 2, C, 3, 3, 0, 1"));
        window.SetSerialSource([] { return nomer::SerialText("0001FFFF"); });
        window.Button1->click();
        // A second number replaces the name, which shows it isn't fixed at the first press.
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("0, 0, 0, 1, F, F, F, F"));
    }

    void AFailingSourceShowsTheErrorBoxAndTheProgramRunsOn()
    {
        TForm1 window;
        window.SetSerialSource([]() -> nomer::SerialText {
            throw nomer::Error("Cannot read the serial number of drive C:\\. Permission denied");
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        MessageBoxSeen seen;
        AnswerNextMessageBox(seen);
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QVERIFY(seen.shown);
        // The error's text ends without a full stop, and the box adds one: "Permission denied"
        // becomes "Permission denied."
        QCOMPARE(seen.text, QStringLiteral("Cannot read the serial number of drive C:\\. Permission denied."));
        // Ctrl+C gives exactly the message, with no title or button captions around it.
        QCOMPARE(seen.copied, seen.text);
        QCOMPARE(seen.title, QApplication::applicationDisplayName());
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QCOMPARE(seen.transientParent, window.windowHandle());
        QVERIFY(SamePixels(window.Image1->Picture(), ReferencePicture())); // the failed press drew nothing

        window.SetSerialSource([] { return nomer::SerialText("1234ABCD"); });
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        // The same window draws normally once its source works again, so the failure leaves
        // nothing behind that blocks later presses.
        QVERIFY(ScreenShows(window, ReferencePicture("1234ABCD")));
    }

    void TheSecondButtonSavesThePictureAsItIsNowWhereTheUserChooses()
    {
        QTemporaryDir folder;
        TForm1 window;
        QVERIFY(ShownWithNumber(window, "0001FFFF"));

        // Before the first button: the blank picture, under a name typed without an extension.
        SaveDialogSeen seen;
        // The typed NOMER has no extension, so the default suffix makes it NOMER.jpg, the file
        // read below.
        AnswerNextSaveDialog(seen, SaveAs(folder.path(), QStringLiteral("NOMER")));
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(seen.shown);
        QCOMPARE(seen.offered, QStringLiteral("NOMER_C.JPG"));
        // The bracketed pairs match each letter in both cases, so .JPG, .jpg and .Jpg are all
        // listed where file names are case-sensitive.
        QCOMPARE(seen.filters, QStringList{QStringLiteral("JPG (*.[jJ][pP][gG])")});
        QCOMPARE(seen.suffix, QStringLiteral("jpg"));
        QVERIFY(seen.saveMode);
        QVERIFY(!seen.asksBeforeReplacing);
        // Whole files are compared byte for byte, which works because encoding the same pixels
        // twice gives the same bytes.
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("NOMER.jpg"))), Encoded(ReferencePicture()));

        // After it: the number, under the offered name, offered again whatever was chosen before.
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        AnswerNextSaveDialog(seen, SaveAs(folder.path(), QStringLiteral("NOMER_C.JPG")));
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(seen.offered, QStringLiteral("NOMER_C.JPG"));
        const QByteArray number = Encoded(ReferencePicture("0001FFFF"));
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("NOMER_C.JPG"))), number);

        // Over an existing file, without a question; saving twice gives identical files.
        QVERIFY(QFile::copy(folder.filePath(QStringLiteral("NOMER.jpg")), folder.filePath(QStringLiteral("old.jpg"))));
        // old.jpg starts as a copy of the blank picture, so finding the number's bytes in it
        // afterwards proves that it was replaced.
        AnswerNextSaveDialog(seen, SaveAs(folder.path(), QStringLiteral("old.jpg")));
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("old.jpg"))), number);

        // Cancel writes nothing.
        AnswerNextSaveDialog(seen, [](QFileDialog* dialog) { dialog->reject(); });
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(seen.shown);
        // Hidden files are listed as well, so a temporary file left by a save would be noticed.
        // QDir sorts by name and ignores case.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("NOMER.jpg"), QStringLiteral("NOMER_C.JPG"), QStringLiteral("old.jpg")}));

        // No part of the dialog stays on screen after it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(widget == &window || !widget->isVisible(), qPrintable(widget->metaObject()->className()));
    }

    void TheSaveDialogListsJpegFilesInAnyCaseUnderOneEntry()
    {
        QTemporaryDir folder;
        // Three of the six should be listed. "other.png" has another extension, "jpg" has no dot,
        // and ".JPEG" has a letter more than the pattern allows.
        for (const char* name : {"NOMER_C.JPG", "old.jpg", "mixed.Jpg", "other.png", "jpg", "NOMER_C.JPEG"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QString title;
        QStringList entries;
        QStringList listed;
        SaveDialogSeen seen;
        AnswerNextSaveDialog(seen, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            // These object names belong to Qt's own dialog. Without the combo box the loop adds
            // nothing and the comparison of entries fails.
            auto* entry = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int index = 0; entry != nullptr && index < entry->count(); ++index)
                entries << entry->itemText(index);
            dialog->setDirectory(folder.path());
            auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            const auto names = [view] {
                QStringList shown;
                // The model covers more than this folder, so the rows are counted under the view's
                // root index.
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    shown << view->model()->index(row, 0, view->rootIndex()).data().toString();
                // This sort goes by character code, capitals first, which is why the expected
                // order is NOMER_C.JPG, mixed.Jpg, old.jpg.
                shown.sort();
                return shown;
            };
            // The folder is read in the background, so the list may be empty or unfiltered at
            // first; the wait ends when three names are left.
            QVERIFY(QTest::qWaitFor([&] { return names().size() == 3; }, 5000));
            listed = names();
            dialog->reject();
        });
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("NOMER_C.JPG"), QStringLiteral("mixed.Jpg"), QStringLiteral("old.jpg")}));
        // The dialog shows the filter's name alone, without the pattern in brackets.
        QCOMPARE(entries, QStringList{QStringLiteral("JPG")});
        // Looked up in QFileDialog's own translation context, so the test holds in whatever
        // language Qt's texts are loaded.
        QCOMPARE(title, QFileDialog::tr("Save As"));
    }

    void AFileThatCannotBeCreatedShowsTheErrorBox()
    {
        QTemporaryDir folder;
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The folder "missing" is never made, so creating a file in it has to fail.
        const QString path = folder.filePath(QStringLiteral("missing/NOMER_C.JPG"));
        SaveDialogSeen seen;
        MessageBoxSeen box;
        AnswerNextSaveDialog(seen, [&](QFileDialog* dialog) {
            // Queued here, not before the press: an earlier timer would fire while the file dialog
            // was the active modal widget, find no message box and be used up.
            AnswerNextMessageBox(box);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept(); // as the Save button does
        });
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QVERIFY(box.shown);
        QCOMPARE(box.text, QStringLiteral("Cannot create file \"%1\". No such file or directory.").arg(path));
        // Neither the file nor the missing folder may have appeared.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void ManyPressesAndSavesHoldMemorySteady()
    {
#ifdef NOMER_SANITIZE
        QSKIP("the sanitizers' own bookkeeping grows with every allocation");
#endif
        QTemporaryDir folder;
        TForm1 window;
        QVERIFY(ShownWithNumber(window, "E82C3301"));
        SaveDialogSeen seen;
        // Presses the first button and then saves, the given number of times each. Measuring
        // before and after the same routine leaves only what builds up per press or per save.
        const auto run = [&](int presses, int saves) {
            for (int press = 0; press < presses; ++press) {
                window.Button1->click();
                if (press % 100 == 0)
                    QCoreApplication::processEvents(); // let the repaints happen, as between real presses
            }
            for (int save = 0; save < saves; ++save) {
                // Each answer serves one dialog, so a new one is queued for every save.
                AnswerNextSaveDialog(seen, SaveAs(folder.path(), QStringLiteral("NOMER_C.JPG")));
                window.Button2->click();
            }
            // Handles events still pending, so that unpainted updates don't count in the figures
            // taken next.
            QCoreApplication::processEvents();
        };
        run(50, 10); // warm-up: fonts, glyphs, the dialog and its folder model
        const Memory before = MemoryNow();
        run(1000, 100);
        const Memory after = MemoryNow();
        qInfo("resident %lld -> %lld KiB, heap in use %lld -> %lld KiB", before.resident / 1024, after.resident / 1024,
              before.heap / 1024, after.heap / 1024);
        // The limit is 1 MiB for 1000 presses and 100 saves. A picture takes 385 * 89 * 3 =
        // 102,795 bytes, so keeping one per press would add about 98 MiB, and one per save nearly
        // 10 MiB.
        QVERIFY(after.resident - before.resident < 1024 * 1024);
        QVERIFY(after.heap - before.heap < 1024 * 1024);
        // Shows that the saves in the loop really wrote the picture, so the memory figures cover
        // the full work.
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("NOMER_C.JPG"))), Encoded(ReferencePicture("E82C3301")));
    }

    void AnErrorInEveryKindOfEventHandlerReachesTheErrorBoxWithoutCrossingQt()
    {
        // The window's handlers are reached in these ways: an event override called by Qt's dispatch, a
        // signal's slot, a call queued on the event loop. Each runs its work through RunHandler, and nothing
        // above Qt's frames catches: an error that crossed them would end the test program (QTest rethrows
        // what reaches it; armhf's unwinder stops in Qt's frames before that).
        int reached = 0;
        MessageBoxSeen seen;
        // Counts its runs, queues the answer to the box its own error will open, then throws. It
        // is shared by all three routes.
        const auto failingWork = [&] {
            ++reached;
            AnswerNextMessageBox(seen); // answered from the box's own event loop
            throw nomer::Error("Disk not ready");
        };
        class FailingHandler : public QObject {
        public:
            explicit FailingHandler(std::function<void()> work) : work_(std::move(work)) {}
            bool event(QEvent* event) override
            {
                // Other events must go on to QObject, which is what carries out queued calls;
                // swallowing them here would stop that route.
                if (event->type() != QEvent::User)
                    return QObject::event(event);
                RunHandler(work_);
                // Reached only if RunHandler returned normally, so the true result seen by
                // sendEvent shows that the error didn't pass through.
                return true;
            }

        private:
            std::function<void()> work_;
        } handler(failingWork);
        // Each route a named function: clang-format 14, 19 and 21 lay out lambdas inside a call differently.
        const auto handled = [&] { RunHandler(failingWork); };
        const auto byEvent = [&] {
            // sendEvent delivers at once and takes no ownership, so the event can live on the
            // stack; a posted one would have to be on the heap.
            QEvent event(QEvent::User);
            QVERIFY(QCoreApplication::sendEvent(&handler, &event)); // Qt got the handler's own answer
        };
        // With the handler as context object, the call is dropped if the handler is destroyed
        // first.
        const auto bySlot = [&] { QTimer::singleShot(0, &handler, handled); };
        const auto byQueuedCall = [&] { QMetaObject::invokeMethod(&handler, handled, Qt::QueuedConnection); };
        const std::pair<const char*, std::function<void()>> routes[] = {
            {"event override", byEvent},
            {"signal's slot", bySlot},
            {"queued call", byQueuedCall},
        };
        for (const auto& [route, deliver] : routes) {
            // Cleared so that the box of the previous route can't count for this one.
            seen = {};
            const int before = reached;
            deliver();
            // The event override has finished by now, but the other two run only when the event
            // loop does, so this keeps processing events until the box has been seen.
            QTRY_VERIFY2(seen.shown, route);
            // Exactly one run for each delivery: neither lost nor repeated.
            QCOMPARE(reached, before + 1);
            QCOMPARE(seen.text, QStringLiteral("Disk not ready."));
        }
        // The event loop runs on after them all.
        bool ranOn = false;
        QTimer::singleShot(0, &handler, [&] { ranOn = true; });
        QTRY_VERIFY(ranOn);
    }

    void TheIconIsTheAquaSnowflakeOnNavy()
    {
        const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixel(0, 0), qRgb(0, 0, 128));
        QCOMPARE(icon.pixel(15, 1), qRgb(0, 255, 255));
        // Next to the aqua pixel at (15, 1), this pins the position: a shift by one column would
        // fail.
        QCOMPARE(icon.pixel(14, 1), qRgb(0, 0, 128));
        QCOMPARE(icon.pixel(5, 6), qRgb(0, 255, 255));
        int aqua = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                // Just the two pure colours are allowed, so a smoothed or scaled icon, with blends
                // at its edges, fails.
                QVERIFY(pixel == qRgb(0, 255, 255) || pixel == qRgb(0, 0, 128));
                aqua += pixel == qRgb(0, 255, 255);
            }
        // The rest of the 1024 pixels, 669 of them, are navy. The total catches changes that the
        // sampled pixels miss.
        QCOMPARE(aqua, 355);
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget is made. It is the program's own class,
    // so settings such as the window icon tested above come from it.
    TApplication application(argc, argv);
    WindowTest test;
    // Returns the number of failed tests as the exit code, so 0 means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "WindowTest.moc"
