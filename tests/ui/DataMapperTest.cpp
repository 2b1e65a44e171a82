/*
 * Tests how DataMapper ties editor widgets to fields of the module's ISC dataset. It covers typing
 * limits taken from column lengths, keystrokes that put the row in edit and write through to the
 * dataset, refused input that blocks post until it is corrected or cancelled, and values a field
 * cannot hold, which go to a static failure handler. Each test builds its own widgets and mapper.
 * The fixture seeds a single member, ID 1 with surname ROSSI, so every test works on that one row.
 */
#include "support/DataModuleTest.h"
#include "ui/DataMapper.h"

#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class DataMapperTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        addMember(1, QStringLiteral("ROSSI"), QStringLiteral("u1"));
    }
    // Binding works whether the dataset is opened before or after. The first test opens after
    // binding, and the limits apply once the rows arrive. The third opens first, and the surname
    // shows ROSSI as soon as it is bound.
    Dataset& isc() { return *module->ISC; }
};

TEST_F(DataMapperTest, TextWidgetsTakeTheirColumnsLengthAsTypingLimit)
{
    QLineEdit usn, cap, cogn, id;
    QPlainTextEdit note;
    cogn.setMaxLength(3);   // a smaller limit of the widget's own stays
    DataMapper mapper(&isc());
    mapper.bind(&usn, QStringLiteral("USN"));
    mapper.bind(&cap, QStringLiteral("CAP"));
    mapper.bind(&cogn, QStringLiteral("COGN"));
    mapper.bind(&id, QStringLiteral("ID"), true);
    mapper.bind(&note, QStringLiteral("NOTE"));
    isc().open(QStringLiteral("SELECT * FROM ISC"));   // the lengths are known once the rows are read

    // USN and CAP get their column lengths, 8 and 5. COGN keeps 3 because its own smaller limit
    // wins.
    EXPECT_EQ(usn.maxLength(), 8);
    EXPECT_EQ(cap.maxLength(), 5);
    EXPECT_EQ(cogn.maxLength(), 3);
    EXPECT_EQ(id.maxLength(), QLineEdit().maxLength());   // not a text column

    // Eleven characters are typed over the selection. The limit of 8 drops the ninth onward, so
    // the dataset holds only abcdefgh.
    usn.selectAll();
    QTest::keyClicks(&usn, QStringLiteral("abcdefghijk"));
    EXPECT_EQ(isc().text(QStringLiteral("USN")), QStringLiteral("abcdefgh"));
    // QPlainTextEdit has no maxLength. Setting 250 characters in code still leaves 200, so NOTE's
    // length is enforced on set text as well as on typed keys.
    note.setPlainText(QString(250, QLatin1Char('n')));
    EXPECT_EQ(note.toPlainText().size(), 200);
    EXPECT_EQ(isc().text(QStringLiteral("NOTE")), QString(200, QLatin1Char('n')));
    isc().post();
    // Reading back through SQL checks the stored row, not just the dataset's buffer: USN and
    // NOTE's length, joined by a colon.
    EXPECT_EQ(readBack(QStringLiteral("SELECT USN || ':' || CHAR_LENGTH(NOTE) FROM ISC WHERE ID = 1")).toString(),
              QStringLiteral("abcdefgh:200"));
}

TEST_F(DataMapperTest, RefusedInputHoldsTheRowInEditUntilCorrectedOrCancelled)
{
    QLineEdit date, cogn;
    DataMapper mapper(&isc());
    // The show callback writes the dataset's display text into the widget. The second callback is
    // left empty.
    mapper.bindCustom(&date, QStringLiteral("NDATA"),
                      [&date](const QVariant& v) { date.setText(Dataset::displayText(v)); }, {});
    mapper.bind(&cogn, QStringLiteral("COGN"));
    isc().open(QStringLiteral("SELECT * FROM ISC"));
    const QString why = QStringLiteral("\"31/02/1990\" non è una data valida");

    // The same sequence runs twice, cancelled first and then corrected. The second round therefore
    // also proves that cancel cleared the refusal left by the first.
    for (bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "corrected" : "cancelled");
        date.setText(QStringLiteral("31/02/1990"));
        // refuseInput puts the row in edit and records the reason, which post later raises as an
        // AppError carrying that message.
        mapper.refuseInput(&date, why);
        ASSERT_TRUE(isc().isEditing());
        QTest::keyClicks(&cogn, QStringLiteral("X"));   // the row is shown again: the refused text stays
        EXPECT_EQ(date.text(), QStringLiteral("31/02/1990"));
        try {
            isc().post();
            ADD_FAILURE() << "a row holding refused input was posted";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), why);
        }
        // The failed post leaves the row in edit, and the other typed change (ROSSI plus X) is
        // kept.
        EXPECT_TRUE(isc().isEditing());
        EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("ROSSIX"));
        if (correct) {
            // A valid date set through the dataset lifts the refusal on NDATA, so this post
            // succeeds and the date reaches the table.
            isc().setValue(QStringLiteral("NDATA"), QDate(1990, 2, 28));
            isc().post();
            EXPECT_EQ(readBack(QStringLiteral("SELECT NDATA FROM ISC WHERE ID = 1")).toDate(), QDate(1990, 2, 28));
        } else {
            // Cancel drops the refusal and reverts both widgets to the stored row: an empty date
            // text and ROSSI.
            isc().cancel();
            EXPECT_FALSE(isc().hasInputErrors());
            EXPECT_EQ(date.text(), QString());
            EXPECT_EQ(cogn.text(), QStringLiteral("ROSSI"));
        }
    }
}

TEST_F(DataMapperTest, MapperKeepsTypingInTheRowAndHandsRefusedValuesToTheHandler)
{
    isc().open(QStringLiteral("SELECT * FROM ISC ORDER BY ID"));
    QLineEdit surname, key;
    DataMapper mapper(&isc());
    mapper.bind(&surname, QStringLiteral("COGN"));
    mapper.bind(&key, QStringLiteral("ID"));
    EXPECT_EQ(surname.text(), QStringLiteral("ROSSI"));

    // The first keystroke puts the row in edit and is kept.
    surname.setFocus();
    // end(false) moves the cursor to the end without selecting, so the keystrokes append rather
    // than replace.
    surname.end(false);
    QTest::keyClicks(&surname, QStringLiteral("NI"));
    EXPECT_EQ(isc().state(), Dataset::State::Edit);
    EXPECT_EQ(isc().text(QStringLiteral("COGN")), QStringLiteral("ROSSINI"));
    EXPECT_EQ(surname.text(), QStringLiteral("ROSSINI"));

    // A value the field cannot hold goes to the handler, never up the event loop.
    int refused = 0;
    // The handler is static, so it is set only around the keystroke and cleared right after,
    // leaving other tests unaffected.
    DataMapper::setFailureHandler([&](std::exception_ptr) { ++refused; });
    key.selectAll();
    // x typed over the selected key cannot be held by ID. The handler counts one failure, and the
    // widget goes back to the dataset's value, 1.
    QTest::keyClicks(&key, QStringLiteral("x"));
    DataMapper::setFailureHandler({});
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(key.text(), QStringLiteral("1"));
    EXPECT_EQ(isc().value(QStringLiteral("ID")).toInt(), 1);
}

} // namespace
