// INI keys and starting a program (the dialogs are tested in tests/ui/comum).

#include "platform/erros.h"
#include "platform/ini.h"
#include "platform/processos.h"
#include "support/arquivosTeste.h"
#include "support/zam7/registroZam7.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Builds the bytes of a test file. "utf-8", "utf-16le" and "utf-16be" get their byte-order mark
// followed by the encoded text. Any other name, "windows-1252" included, gets plain Windows-1252
// with no mark. For example, "utf-16le" of "A" gives FF FE 41 00.
QByteArray codificado(const QString &codificacao, const QString &texto)
{
    if (codificacao == "utf-8")
        return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
    if (codificacao == "utf-16le") {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        // The mark is glued on by hand, so the bytes that follow are exactly the encoder's output
        // for the text alone.
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(texto));
    }
    if (codificacao == "utf-16be") {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF", 2) + QByteArray(encoder.encode(texto));
    }
    // Characters that Windows-1252 lacks are not checked for here, so callers pass only text that
    // code page can hold.
    QStringEncoder encoder("windows-1252");
    return encoder.encode(texto);
}

// Gives the C library's text for an errno value, decoded from the local 8-bit encoding.
// executarFalha compares the thrown message to exactly this text.
QString textoDoSistema(int erro)
{
    return QString::fromLocal8Bit(std::strerror(erro));
}

} // namespace

// Each data row runs between init and cleanup, so every row gets its own temporary folder, log
// file and restored working folder and PATH.
class TestPlatformIni : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lerIni_data();
    void lerIni();
    void lerIniSemArquivo();
    void gravarIni_data();
    void gravarIni();
    void gravarIniCodificacaoMantida_data();
    void gravarIniCodificacaoMantida();
    void gravarZamconEmArquivoNovo();
    void iniRelidoACadaChamada();
    void iniEmCompartilhamento();
    void gravarIniRecusaQuebraDeLinha_data();
    void gravarIniRecusaQuebraDeLinha();
    void gravarIniEmPastaSomenteLeitura_data();
    void gravarIniEmPastaSomenteLeitura();

    void executarProcura_data();
    void executarProcura();
    void executarFalha_data();
    void executarFalha();
    void executarArgumentos_data();
    void executarArgumentos();
    void zam7RegistraZamconDoMomento();

private:
    // Makes a folder inside FPasta and returns its canonical path.
    QString novaPasta(const QString &nome);
    // Path of zamcon.ini inside the row's temporary folder. The file itself is absent until a test
    // writes it.
    QString FIni;
    // Saved in init because several tests move the working folder, and cleanup must put it back.
    QString FPastaInicial;
    // Saved PATH bytes, restored in cleanup after executarProcura and executarFalha replace PATH.
    QByteArray FPathInicial;
    // Log file of the ZAM7.exe copies, named through the variavelRegistroZam7 variable so
    // esperarRegistroZam7 can read back what each start recorded.
    QString FRegistro;
    // Held by pointer so init can make a fresh folder for every row and cleanup can delete it
    // before the next one.
    std::unique_ptr<QTemporaryDir> FPasta;
};

// Runs once before every other slot, and the application name stays set for the whole run.
void TestPlatformIni::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("ZamDados"));
}

// Fresh state for each row: a new empty folder, its ini path, and a log path that started programs
// find through the environment.
void TestPlatformIni::init()
{
    FPasta = std::make_unique<QTemporaryDir>();
    QVERIFY(FPasta->isValid());
    FIni = FPasta->filePath("zamcon.ini");
    // Recorded before the row can change it, so cleanup returns to the folder the run started in.
    FPastaInicial = QDir::currentPath();
    FPathInicial = qgetenv("PATH");
    FRegistro = FPasta->filePath("registro.jsonl");
    // encodeName turns the path into the local 8-bit bytes the environment holds.
    qputenv(variavelRegistroZam7, QFile::encodeName(FRegistro));
}

// The working folder is restored before FPasta.reset, because the process's current folder is
// often a subfolder of the one being removed.
void TestPlatformIni::cleanup()
{
    QDir::setCurrent(FPastaInicial);
    qputenv("PATH", FPathInicial);
    qunsetenv(variavelRegistroZam7);
    // Only iniEmCompartilhamento sets this variable, but it is cleared after every row so no later
    // row sees a share folder.
    qunsetenv("ZAMDADOS_SMB");
    FPasta.reset();
}

// A failed mkpath ends the whole run with qFatal. The canonical path resolves links, so it
// compares equal to the working folder a started copy reports in executarProcura.
QString TestPlatformIni::novaPasta(const QString &nome)
{
    const QString pasta = FPasta->filePath(nome);
    if (!QDir().mkpath(pasta))
        qFatal("cannot make %s", qPrintable(pasta));
    return QFileInfo(pasta).canonicalFilePath();
}

// ---------------------------------------------------------------- INI

void TestPlatformIni::lerIni_data()
{
    // A row gives the file's bytes, the section and key asked for, and the expected value.
    // "<padrao>" means the key must not be found, so the default comes back.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");

    // Sentinel default. lerIni also uses it to tell whether lerIniOpcional must have a value.
    const QString padrao = "<padrao>";
    // Two sections with CR LF ends and a blank line between them, reused by the rows that look up
    // keys and misses.
    const QByteArray zam =
        "[SERVIDOR]\r\nNOME=srv1\r\nPORTA=3050\r\n\r\n[ZAM]\r\nCAMINHO=c:\\x\\ZAM.FDB"
        "\r\n";
    QTest::newRow("key of the first section") << zam << "SERVIDOR"
                                              << "PORTA"
                                              << "3050";
    QTest::newRow("key of the last section") << zam << "ZAM"
                                             << "CAMINHO"
                                             << "c:\\x\\ZAM.FDB";
    // Matching ignores case both ways: asked in lower case here, written in lower case in the next
    // row.
    QTest::newRow("asked in small letters") << zam << "servidor"
                                            << "nome"
                                            << "srv1";
    QTest::newRow("written in small letters") << QByteArray("[zam]\r\ncaminho=x\r\n") << "ZAM"
                                              << "CAMINHO"
                                              << "x";
    // Blanks and tabs are trimmed around the header name, the key and the value. The blank inside
    // "a b" stays.
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ ZAM ]  \r\n \t CAMINHO \t=  a b \t\r\n") << "ZAM"
        << "CAMINHO"
        << "a b";
    QTest::newRow("blanks around the asked names") << zam << " ZAM "
                                                   << " CAMINHO\t"
                                                   << "c:\\x\\ZAM.FDB";
    // Only the first "=" splits key from value, so "a=b=" comes back whole.
    QTest::newRow("equals sign in the value") << QByteArray("[ZAM]\r\nCAMINHO=a=b=\r\n") << "ZAM"
                                              << "CAMINHO"
                                              << "a=b=";
    // A key present with nothing after "=" yields "" rather than the default, and lerIniOpcional
    // still has a value.
    QTest::newRow("empty value is not the default") << QByteArray("[ZAM]\r\nCAMINHO=\r\n") << "ZAM"
                                                    << "CAMINHO"
                                                    << "";
    // One matching pair of outer quotes is removed, and the blanks inside them are kept.
    QTest::newRow("double quotes dropped")
        << QByteArray("[ZAM]\r\nCAMINHO=\" c:\\a b \"\r\n") << "ZAM"
        << "CAMINHO"
        << " c:\\a b ";
    QTest::newRow("single quotes dropped") << QByteArray("[ZAM]\r\nCAMINHO='x'\r\n") << "ZAM"
                                           << "CAMINHO"
                                           << "x";
    // A double quote closed by a single quote is not a pair, so both stay.
    QTest::newRow("unmatched quote kept") << QByteArray("[ZAM]\r\nCAMINHO=\"x'\r\n") << "ZAM"
                                          << "CAMINHO"
                                          << "\"x'";
    // Anything after "]" on a header line is ignored.
    QTest::newRow("text after the header") << QByteArray("[ZAM] ; banco\r\nCAMINHO=x\r\n") << "ZAM"
                                           << "CAMINHO"
                                           << "x";
    QTest::newRow("key only in another section") << zam << "ZAM"
                                                 << "PORTA" << padrao;
    QTest::newRow("missing section") << zam << "OUTRA"
                                     << "NOME" << padrao;
    QTest::newRow("missing key") << zam << "SERVIDOR"
                                 << "USUARIO" << padrao;
    // A key above the first header belongs to no section.
    QTest::newRow("key before any section")
        << QByteArray("CAMINHO=x\r\n[ZAM]\r\nNOME=y\r\n") << "ZAM"
        << "CAMINHO" << padrao;
    // Key names differ only by case, so they are duplicates, and the first one wins.
    QTest::newRow("first of two keys") << QByteArray("[ZAM]\r\nCAMINHO=1\r\ncaminho=2\r\n") << "ZAM"
                                       << "CAMINHO"
                                       << "1";
    // Only the first section of a given name is searched, so CAMINHO in the second [ZAM] is not
    // found.
    QTest::newRow("only the first of two sections")
        << QByteArray("[ZAM]\r\nA=1\r\n[ZAM]\r\nCAMINHO=2\r\n") << "ZAM"
        << "CAMINHO" << padrao;
    // A line starting with ";" is a comment and is never a key, even when asked for by its own
    // text.
    QTest::newRow("comment is no key") << QByteArray("[ZAM]\r\n;CAMINHO=x\r\n") << "ZAM"
                                       << ";CAMINHO" << padrao;
    QTest::newRow("key without equals sign has no value")
        << QByteArray("[ZAM]\r\nCAMINHO\r\n") << "ZAM"
        << "CAMINHO" << padrao;
    // LF, CR, and a missing last line end all split lines like CR LF does.
    QTest::newRow("lf line ends") << QByteArray("[ZAM]\nCAMINHO=x\n") << "ZAM"
                                  << "CAMINHO"
                                  << "x";
    QTest::newRow("cr line ends") << QByteArray("[ZAM]\rCAMINHO=x\r") << "ZAM"
                                  << "CAMINHO"
                                  << "x";
    QTest::newRow("no final line end") << QByteArray("[ZAM]\r\nCAMINHO=x") << "ZAM"
                                       << "CAMINHO"
                                       << "x";
    // Bytes with no mark are read as Windows-1252: E7 is ç, E3 is ã and 80 is €.
    QTest::newRow("windows-1252") << QByteArray("[ZAM]\r\nCAMINHO=c:\\A\xe7\xe3o \x80\r\n") << "ZAM"
                                  << "CAMINHO" << u"c:\\Ação €"_qs;
    // With a mark, the file is decoded in that encoding, so characters Windows-1252 lacks come
    // back intact.
    for (const QString codificacao : {"utf-8", "utf-16le", "utf-16be"})
        QTest::newRow(qPrintable(codificacao))
            << codificado(codificacao, u"[ZAM]\r\nCAMINHO=c:\\Ação\\Łódź\r\n"_qs) << "ZAM"
            << "CAMINHO" << u"c:\\Ação\\Łódź"_qs;
    // Only the file's own mark is dropped: a U+FEFF that starts a line is part of the name.
    QTest::newRow("mark before a key is part of its name")
        << codificado("utf-8", u"[ZAM]\r\n\uFEFFCAMINHO=x\r\n"_qs) << "ZAM"
        << "CAMINHO" << padrao;
    // A U+FEFF at the start of a key line is found only when the asked name includes it.
    QTest::newRow("key named with a mark")
        << codificado("utf-16le", u"[ZAM]\r\n\uFEFFA=x\r\n"_qs) << "ZAM" << u"\uFEFFA"_qs << "x";
    // A value of 2047 characters is returned whole.
    QTest::newRow("2047 characters") << "[ZAM]\r\nCAMINHO=" + QByteArray(2047, 'a') + "\r\n"
                                     << "ZAM"
                                     << "CAMINHO" << QString(2047, u'a');
    // Longer values are cut to their first 2047 characters, so the trailing "bc" is lost.
    QTest::newRow("longer value cut at 2047")
        << "[ZAM]\r\nCAMINHO=" + QByteArray(2047, 'a') + "bc\r\n"
        << "ZAM"
        << "CAMINHO" << QString(2047, u'a');
}

// ::lerIni is written with the scope operator because this slot's own name would otherwise hide
// the free function.
void TestPlatformIni::lerIni()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    escreverArquivo(FIni, bytes);
    QCOMPARE(::lerIni(FIni, secao, chave, "<padrao>"), valor);
    // Both readers must agree: lerIniOpcional has a value exactly when lerIni did not fall back to
    // the default.
    QCOMPARE(lerIniOpcional(FIni, secao, chave).has_value(), valor != "<padrao>");
}

// With no file, the default comes back, and reading must not create the file.
void TestPlatformIni::lerIniSemArquivo()
{
    QCOMPARE(::lerIni(FIni, "SERVIDOR", "PORTA", "3055"), QString("3055"));
    QVERIFY(!lerIniOpcional(FIni, "SERVIDOR", "PORTA"));
    QVERIFY(!QFile::exists(FIni));
    // A folder of that name cannot be read as a file either.
    QVERIFY(QDir().mkpath(FIni));
    // A folder at the file's path cannot be read either, and it gives the default too.
    QCOMPARE(::lerIni(FIni, "SERVIDOR", "PORTA", "3055"), QString("3055"));
}

void TestPlatformIni::gravarIni_data()
{
    // existe tells whether antes is written first. depois is the exact file expected after one
    // gravarIni call.
    QTest::addColumn<bool>("existe");
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QByteArray>("depois");

    // A file of the main application: a comment with bytes that Windows-1252 leaves
    // undefined, sections and keys of its own, a blank line, a line end of each kind.
    const QByteArray outras = "; esta\xe7\xe3o \x81\x8d\x8f\x90\x9d\r\n"
                              "[SERVIDOR]\r\n"
                              "NOME=velho\r\n"
                              "PORTA = 3050 \n"
                              "\r\n"
                              "[ZAM]\r"
                              "CAMINHO=c:\\a\\ZAM.FDB\r\n"
                              "USUARIO=x\r\n"
                              "[JANELA]\r\n"
                              "ALTURA=600";
    // Only the value's bytes change. Every other byte stays, mixed line ends and the undefined
    // Windows-1252 bytes included.
    QByteArray substituido = outras;
    substituido.replace("CAMINHO=c:\\a\\ZAM.FDB", "CAMINHO=c:\\b\\ZAM.FDB");
    QTest::newRow("value replaced in place") << true << outras << "ZAM"
                                             << "CAMINHO"
                                             << "c:\\b\\ZAM.FDB" << substituido;
    // The rewritten line loses its blanks around "=" and keeps its LF end.
    QByteArray porta = outras;
    porta.replace("PORTA = 3050 \n", "PORTA=3055\n");
    QTest::newRow("line with lf keeps its end") << true << outras << "SERVIDOR"
                                                << "PORTA"
                                                << "3055" << porta;
    QByteArray altura = outras;
    altura.replace("ALTURA=600", "ALTURA=700");
    QTest::newRow("last line keeps having no end") << true << outras << "JANELA"
                                                   << "ALTURA"
                                                   << "700" << altura;
    // The section is asked as "zam". The new key goes after USUARIO, the last key of [ZAM], and
    // before [JANELA], with CR LF.
    QByteArray nova = outras;
    nova.replace("USUARIO=x\r\n", "USUARIO=x\r\nSENHA=s\r\n");
    QTest::newRow("key appended after the last key of its section") << true << outras << "zam"
                                                                    << "SENHA"
                                                                    << "s" << nova;
    // The last line had no end, so CR LF is added before the new key line.
    QByteArray novaNoFim = outras;
    novaNoFim.append("\r\nLARGURA=800\r\n");
    QTest::newRow("key appended to the last section") << true << outras << "JANELA"
                                                      << "LARGURA"
                                                      << "800" << novaNoFim;
    QByteArray novaSecao = outras;
    novaSecao.append("\r\n[OUTRA]\r\nCHAVE=1\r\n");
    QTest::newRow("section appended at the end") << true << outras << "OUTRA"
                                                 << "CHAVE"
                                                 << "1" << novaSecao;

    // Key and header keep their spelling from the file. Only the blanks around them and the old
    // value go.
    QTest::newRow("name kept as in the file")
        << true << QByteArray("[zam]\r\n  Caminho = velho \r\n") << "ZAM"
        << "CAMINHO"
        << "novo" << QByteArray("[zam]\r\nCaminho=novo\r\n");
    QTest::newRow("value with equals sign") << true << QByteArray("[ZAM]\r\nCAMINHO=a\r\n") << "ZAM"
                                            << "CAMINHO"
                                            << "x=y" << QByteArray("[ZAM]\r\nCAMINHO=x=y\r\n");
    QTest::newRow("first of two keys replaced")
        << true << QByteArray("[ZAM]\r\nCAMINHO=1\r\nCAMINHO=2\r\n") << "ZAM"
        << "CAMINHO"
        << "3" << QByteArray("[ZAM]\r\nCAMINHO=3\r\nCAMINHO=2\r\n");
    // A key line without "=" counts as the key, and it gets "=c" in place.
    QTest::newRow("key without equals sign gets its value")
        << true << QByteArray("[ZAM]\r\nCAMINHO\r\nX=1\r\n") << "ZAM"
        << "CAMINHO"
        << "c" << QByteArray("[ZAM]\r\nCAMINHO=c\r\nX=1\r\n");
    // The new key follows the last key line. The blank line and comment before [ZAM] stay after
    // it.
    QTest::newRow("key appended before blank lines and comments")
        << true << QByteArray("[SERVIDOR]\r\nNOME=s\r\n\r\n; porta\r\n[ZAM]\r\nCAMINHO=c\r\n")
        << "SERVIDOR"
        << "PORTA"
        << "3055"
        << QByteArray(
               "[SERVIDOR]\r\nNOME=s\r\nPORTA=3055\r\n\r\n; porta\r\n[ZAM]\r\nCAMINHO=c\r\n");
    // In an empty section the key goes right after the header.
    QTest::newRow("key appended to an empty section")
        << true << QByteArray("[SERVIDOR]\r\n[ZAM]\r\nCAMINHO=c\r\n") << "SERVIDOR"
        << "PORTA"
        << "3055" << QByteArray("[SERVIDOR]\r\nPORTA=3055\r\n[ZAM]\r\nCAMINHO=c\r\n");
    // Added lines always end with CR LF, whatever ends the file's other lines use.
    QTest::newRow("new line gets cr lf in an lf file")
        << true << QByteArray("[ZAM]\nA=1\n") << "ZAM"
        << "B"
        << "2" << QByteArray("[ZAM]\nA=1\nB=2\r\n");
    // Writing targets the first [ZAM], even though B exists only in the second.
    QTest::newRow("key of the first of two sections")
        << true << QByteArray("[ZAM]\r\nA=1\r\n[ZAM]\r\nB=2\r\n") << "ZAM"
        << "B"
        << "3" << QByteArray("[ZAM]\r\nA=1\r\nB=3\r\n[ZAM]\r\nB=2\r\n");
    QTest::newRow("section after a file without final end")
        << true << QByteArray("[ZAM]\r\nCAMINHO=c") << "SERVIDOR"
        << "NOME"
        << "s" << QByteArray("[ZAM]\r\nCAMINHO=c\r\n[SERVIDOR]\r\nNOME=s\r\n");
    // Section and key names are trimmed. The value is written as given, blanks and all, so
    // gravarIni reads it back trimmed.
    QTest::newRow("blanks around the given names dropped")
        << true << QByteArray() << " SERVIDOR "
        << " NOME "
        << " s " << QByteArray("[SERVIDOR]\r\nNOME= s \r\n");
    QTest::newRow("empty file") << true << QByteArray() << "SERVIDOR"
                                << "NOME"
                                << "localhost" << QByteArray("[SERVIDOR]\r\nNOME=localhost\r\n");
    // With no file at all, the result matches the empty-file row.
    QTest::newRow("file created") << false << QByteArray() << "SERVIDOR"
                                  << "NOME"
                                  << "localhost" << QByteArray("[SERVIDOR]\r\nNOME=localhost\r\n");
    // A new file gets Windows-1252 with no mark: ç as E7 and ã as E3.
    QTest::newRow("file created in windows-1252")
        << false << QByteArray() << "ZAM"
        << "CAMINHO" << u"c:\\Ação\\ZAM.FDB"_qs
        << QByteArray("[ZAM]\r\nCAMINHO=c:\\A\xe7\xe3o\\ZAM.FDB\r\n");
    // An existing UTF-8 file stays UTF-8. Its invalid bytes in the comment survive, and the new
    // value is written as C3 A7.
    QTest::newRow("bytes that are not utf-8 kept in a utf-8 file")
        << true << QByteArray("\xEF\xBB\xBF[ZAM]\r\n;\xff\xfe\xc3\r\nCAMINHO=a\r\n") << "ZAM"
        << "CAMINHO" << u"ç"_qs
        << QByteArray("\xEF\xBB\xBF[ZAM]\r\n;\xff\xfe\xc3\r\nCAMINHO=\xc3\xa7\r\n");

    // A U+FEFF at the start of a line is a character of the key's name, not a second
    // byte-order mark: the key "A" is another key, and a key named with the mark is found.
    for (const QString codificacao : {"utf-8", "utf-16le", "utf-16be"}) {
        QTest::addRow("%s: key after a mark is another key", qPrintable(codificacao))
            << true << codificado(codificacao, u"[ZAM]\r\n\uFEFFA=1\r\n"_qs) << "ZAM"
            << "A"
            << "2" << codificado(codificacao, u"[ZAM]\r\n\uFEFFA=1\r\nA=2\r\n"_qs);
        // Asked with the mark, the marked key is the one replaced.
        QTest::addRow("%s: key named with a mark replaced", qPrintable(codificacao))
            << true << codificado(codificacao, u"[ZAM]\r\n\uFEFFA=1\r\nB=2\r\n"_qs) << "ZAM"
            << u"\uFEFFA"_qs << "3" << codificado(codificacao, u"[ZAM]\r\n\uFEFFA=3\r\nB=2\r\n"_qs);
    }
    // A key that is only the mark, in a section added after a last line ended by CR.
    QTest::newRow("utf-8: key that is only a mark appended")
        << true << codificado("utf-8", u"[Seção]\r"_qs) << "ZAM" << u"\uFEFF"_qs << u"ç"_qs
        << codificado("utf-8", u"[Seção]\r[ZAM]\r\n\uFEFF=ç\r\n"_qs);

    // A UTF-16 file of odd length: its stray last byte stays the last byte, after the lines
    // added, which keep to whole two-byte units and so read back.
    const QByteArray avulso("\x7a", 1);
    QTest::newRow("utf-16 stray byte: key appended")
        << true << codificado("utf-16le", "[ZAM]\r\nA=1") + avulso << "ZAM"
        << "B"
        << "2" << codificado("utf-16le", "[ZAM]\r\nA=1\r\nB=2\r\n") + avulso;
    QTest::newRow("utf-16 stray byte: section appended")
        << true << codificado("utf-16be", "[ZAM]\r\nA=1\r\n") + avulso << "SERVIDOR"
        << "NOME"
        << "s" << codificado("utf-16be", "[ZAM]\r\nA=1\r\n[SERVIDOR]\r\nNOME=s\r\n") + avulso;
    // The replaced last key still has no line end, and the stray byte still follows it.
    QTest::newRow("utf-16 stray byte: last key replaced")
        << true << codificado("utf-16le", "[ZAM]\r\nA=1") + avulso << "ZAM"
        << "A"
        << "2" << codificado("utf-16le", "[ZAM]\r\nA=2") + avulso;
}

// Checks both the exact bytes written and the read-back value.
void TestPlatformIni::gravarIni()
{
    QFETCH(bool, existe);
    QFETCH(QByteArray, antes);
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QFETCH(QByteArray, depois);
    if (existe)
        escreverArquivo(FIni, antes);
    ::gravarIni(FIni, secao, chave, valor);
    QCOMPARE(lerArquivo(FIni), depois);
    // Compared with valor.trimmed() because reading trims blanks around values.
    QCOMPARE(::lerIni(FIni, secao, chave, "<padrao>"), valor.trimmed());
}

void TestPlatformIni::gravarIniCodificacaoMantida_data()
{
    QTest::addColumn<QString>("codificacao");
    // Same edits in each encoding the file can have.
    for (const char *codificacao : {"windows-1252", "utf-8", "utf-16le", "utf-16be"})
        QTest::newRow(codificacao) << QString(codificacao);
}

// Three writes in a row: replace, append to a section, and add a new section. Each later write
// must read what the earlier one left.
void TestPlatformIni::gravarIniCodificacaoMantida()
{
    QFETCH(QString, codificacao);
    const QString antes = u"; configuração\r\n[ZAM]\r\nCAMINHO=velho\n[JANELA]\r\nX=1"_qs;
    escreverArquivo(FIni, codificado(codificacao, antes));

    ::gravarIni(FIni, "ZAM", "CAMINHO", u"c:\\Ação\\ZAM.FDB"_qs);
    ::gravarIni(FIni, "ZAM", "USUARIO", u"João"_qs);
    ::gravarIni(FIni, "SERVIDOR", "NOME", "srv1");

    // The file keeps its mark and encoding, and the old LF after CAMINHO stays. [JANELA]'s last
    // line, which had no end, gets CR LF before [SERVIDOR].
    const QString depois = u"; configuração\r\n[ZAM]\r\nCAMINHO=c:\\Ação\\ZAM.FDB\n"
                           u"USUARIO=João\r\n[JANELA]\r\nX=1\r\n[SERVIDOR]\r\nNOME=srv1\r\n"_qs;
    QCOMPARE(lerArquivo(FIni), codificado(codificacao, depois));
    // Reading back decodes with the same encoding, so "Ação" survives the trip.
    QCOMPARE(::lerIni(FIni, "ZAM", "CAMINHO", ""), u"c:\\Ação\\ZAM.FDB"_qs);
}

void TestPlatformIni::gravarZamconEmArquivoNovo()
{
    // The three writes of entering a database, in their order, into no file at all.
    ::gravarIni(FIni, "SERVIDOR", "NOME", "localhost");
    ::gravarIni(FIni, "ZAM", "CAMINHO", "c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\CLIENTE\\ZAM.FDB");
    ::gravarIni(FIni, "SERVIDOR", "PORTA", "3050");
    // PORTA joins NOME inside [SERVIDOR] even though [ZAM] was added between the two writes.
    QCOMPARE(lerArquivo(FIni),
             QByteArray("[SERVIDOR]\r\n"
                        "NOME=localhost\r\n"
                        "PORTA=3050\r\n"
                        "[ZAM]\r\n"
                        "CAMINHO=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\CLIENTE\\ZAM.FDB\r\n"));
}

// Nothing is cached between calls. Each read and write opens the file again, so edits made outside
// show up at once.
void TestPlatformIni::iniRelidoACadaChamada()
{
    ::gravarIni(FIni, "SERVIDOR", "PORTA", "3050");
    QCOMPARE(::lerIni(FIni, "SERVIDOR", "PORTA", ""), QString("3050"));
    // The main application edits the file between two of our calls.
    escreverArquivo(FIni, "[SERVIDOR]\r\nPORTA=3051\r\nEXTRA=1\r\n");
    QCOMPARE(::lerIni(FIni, "SERVIDOR", "PORTA", ""), QString("3051"));
    ::gravarIni(FIni, "SERVIDOR", "NOME", "s");
    // The write keeps EXTRA, which only the outside edit added, so it worked from the current
    // file.
    QCOMPARE(lerArquivo(FIni), QByteArray("[SERVIDOR]\r\nPORTA=3051\r\nEXTRA=1\r\nNOME=s\r\n"));
    QFile::remove(FIni);
    // After removal the default comes back, not a remembered value.
    QCOMPARE(::lerIni(FIni, "SERVIDOR", "PORTA", "3055"), QString("3055"));
}

void TestPlatformIni::iniEmCompartilhamento()
{
    // File names are the program's path text: a share is found where it is mounted, and an
    // error names the share as the program knows it.
    const QString smb = novaPasta("smb");
    QVERIFY(QDir().mkpath(smb + "/SRV1/dados"));
    // Names starting with two backslashes are looked up under this folder, so \\SRV1\dados stands
    // for smb/SRV1/dados.
    qputenv("ZAMDADOS_SMB", QFile::encodeName(smb));
    ::gravarIni("\\\\SRV1\\dados\\zamcon.ini", "SERVIDOR", "NOME", "SRV1");
    QCOMPARE(lerArquivo(smb + "/SRV1/dados/zamcon.ini"), QByteArray("[SERVIDOR]\r\nNOME=SRV1\r\n"));
    QCOMPARE(::lerIni("\\\\SRV1\\dados\\zamcon.ini", "SERVIDOR", "NOME", ""), QString("SRV1"));

    // The share exists but the folder nenhum does not.
    const QString ausente = "\\\\SRV1\\nenhum\\zamcon.ini";
    try {
        ::gravarIni(ausente, "SERVIDOR", "NOME", "SRV1");
        QFAIL("writing into a missing folder must fail");
    } catch (const EZamErro &e) {
        // The error names the file by its share path, not by the folder it maps to.
        QVERIFY2(e.mensagem().startsWith(QString("Cannot create file \"%1\". ").arg(ausente)),
                 qPrintable(e.mensagem()));
    }
}

// visivel is the name as the error shows it, with CR and LF spelled as \r and \n.
void TestPlatformIni::gravarIniRecusaQuebraDeLinha_data()
{
    QTest::addColumn<QString>("secao");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("visivel");
    QTest::newRow("value with a line feed") << "ZAM"
                                            << "CAMINHO"
                                            << "x\n[SERVIDOR]\nNOME=outro"
                                            << "x\\n[SERVIDOR]\\nNOME=outro";
    QTest::newRow("value with a carriage return") << "ZAM"
                                                  << "CAMINHO"
                                                  << "a\rb"
                                                  << "a\\rb";
    QTest::newRow("key") << "ZAM"
                         << "A\nB"
                         << "1"
                         << "A\\nB";
    QTest::newRow("section") << "Z\r\nAM"
                             << "A"
                             << "1"
                             << "Z\\r\\nAM";
}

// A line break in a section, key or value is refused with this exact message, and nothing is
// written.
void TestPlatformIni::gravarIniRecusaQuebraDeLinha()
{
    QFETCH(QString, secao);
    QFETCH(QString, chave);
    QFETCH(QString, valor);
    QFETCH(QString, visivel);
    const QByteArray antes = "[SERVIDOR]\r\nNOME=srv1\r\n[ZAM]\r\nCAMINHO=velho\r\n";
    escreverArquivo(FIni, antes);
    try {
        ::gravarIni(FIni, secao, chave, valor);
        QFAIL("a line break must be refused");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(),
                 QString(u"\"%1\" tem uma quebra de linha e não pode ser gravado em \"%2\""_qs)
                     .arg(visivel, FIni));
    }
    // The file is byte for byte unchanged after the refusal.
    QCOMPARE(lerArquivo(FIni), antes);
}

void TestPlatformIni::gravarIniEmPastaSomenteLeitura_data()
{
    QTest::addColumn<bool>("existe");
    QTest::newRow("existing file") << true;
    QTest::newRow("new file") << false;
}

// Writing into a read-only folder must fail with the system's reason, and must leave the file and
// folder as they were.
void TestPlatformIni::gravarIniEmPastaSomenteLeitura()
{
    QFETCH(bool, existe);
    const QString pasta = novaPasta("somenteLeitura");
    const QString nome = pasta + "/zamcon.ini";
    const QByteArray antes = "[ZAM]\r\nCAMINHO=velho\r\n";
    if (existe)
        escreverArquivo(nome, antes);

    TPastaSomenteLeitura somenteLeitura(pasta);
    // When ativa() is false, the row ends here with no checks and passes.
    if (!somenteLeitura.ativa())
        return;
    try {
        ::gravarIni(nome, "ZAM", "CAMINHO", "novo");
        QFAIL("writing into a read-only folder must fail");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(),
                 QString("Cannot create file \"%1\". %2").arg(nome, somenteLeitura.motivo()));
    }
    if (existe)
        QCOMPARE(lerArquivo(nome), antes);
    else
        QVERIFY(!QFile::exists(nome));
    // Hidden entries count too, so no temporary or backup file may be left: exactly the old file,
    // or nothing.
    QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), existe ? 1 : 0);
}

// ---------------------------------------------------------------- starting a program

void TestPlatformIni::executarProcura_data()
{
    // naPastaAtual is what the working folder holds: "programa" is a copy, "arquivo" is a file
    // without execute bits, and "" is nothing. noPath puts a copy on PATH. iniciado is the NOME
    // the started copy records.
    QTest::addColumn<QString>("naPastaAtual");
    QTest::addColumn<bool>("noPath");
    QTest::addColumn<QString>("iniciado");

    QTest::newRow("from the working folder") << "programa" << false << "atual";
    QTest::newRow("from PATH, in our working folder") << "" << true << "path";
    QTest::newRow("working folder before PATH") << "programa" << true << "atual";
    // A non-executable ZAM7.exe in the working folder is skipped, and the copy on PATH starts
    // instead.
    QTest::newRow("a file that cannot run is passed over") << "arquivo" << true << "path";
}

void TestPlatformIni::executarProcura()
{
    QFETCH(QString, naPastaAtual);
    QFETCH(bool, noPath);
    QFETCH(QString, iniciado);

    // Each copy of the stand-in tells which one it is by the zamcon.ini beside it.
    const QString atual = novaPasta("atual");
    const QString path = novaPasta("path");
    const QString vazia = novaPasta("vazia");
    if (naPastaAtual == "programa") {
        QVERIFY(!copiarZam7(atual).isEmpty());
        escreverArquivo(atual + "/zamcon.ini", "[SERVIDOR]\r\nNOME=atual\r\n");
    } else if (naPastaAtual == "arquivo") {
        // An ELF header with only read and write permissions, so it cannot be run.
        escreverArquivo(atual + "/ZAM7.exe", "\x7f"
                                             "ELF");
        QVERIFY(QFile::setPermissions(atual + "/ZAM7.exe", QFile::ReadOwner | QFile::WriteOwner |
                                                               QFile::ReadGroup |
                                                               QFile::ReadOther));
    }
    if (noPath) {
        QVERIFY(!copiarZam7(path).isEmpty());
        escreverArquivo(path + "/zamcon.ini", "[SERVIDOR]\r\nNOME=path\r\n");
    }
    // The empty folder comes first, so the search must go past it. ":" is the Unix PATH separator.
    qputenv("PATH", QFile::encodeName(vazia + ":" + path));
    QVERIFY(QDir::setCurrent(atual));

    executarPrograma("ZAM7.exe", "");

    // Waits for one record. A copy found on PATH still starts in the working folder, and it gets
    // no arguments. CAMINHO and PORTA are null because its ini has only NOME.
    const std::vector<QJsonObject> inicios = esperarRegistroZam7(FRegistro, 1);
    QCOMPARE(inicios.size(), size_t(1));
    const QJsonObject &inicio = inicios.front();
    QCOMPARE(inicio["NOME"].toString(), iniciado);
    QCOMPARE(inicio["cwd"].toString(), atual);
    QCOMPARE(inicio["args"].toArray(), QJsonArray());
    QVERIFY(inicio["CAMINHO"].isNull());
    QVERIFY(inicio["PORTA"].isNull());
}

void TestPlatformIni::executarFalha_data()
{
    QTest::addColumn<QString>("naPastaAtual");
    QTest::addColumn<QString>("noPath");
    // erro is the errno whose system text the thrown message must equal.
    QTest::addColumn<int>("erro");

    // Nothing named ZAM7.exe anywhere gives ENOENT.
    QTest::newRow("found nowhere") << ""
                                   << "" << ENOENT;
    QTest::newRow("not executable") << "arquivo"
                                    << "" << EACCES;
    QTest::newRow("not executable on PATH") << ""
                                            << "arquivo" << EACCES;
    // A folder named ZAM7.exe gives EACCES, like a file without execute bits.
    QTest::newRow("a folder of that name") << "pasta"
                                           << "" << EACCES;
    // A file that is executable but not a program gives ENOEXEC.
    QTest::newRow("not a program") << "lixo"
                                   << "" << ENOEXEC;
}

void TestPlatformIni::executarFalha()
{
    QFETCH(QString, naPastaAtual);
    QFETCH(QString, noPath);
    QFETCH(int, erro);

    // An empty tipo creates nothing, and "pasta" makes a folder with the program's name.
    const auto criar = [](const QString &pasta, const QString &tipo) {
        const QString nome = pasta + "/ZAM7.exe";
        if (tipo == "arquivo") {
            escreverArquivo(nome, "MZ");
            QFile::setPermissions(nome, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther);
        } else if (tipo == "lixo") {
            escreverArquivo(nome, "not a program\n");
            QFile::setPermissions(nome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
        } else if (tipo == "pasta") {
            QDir().mkpath(nome);
        }
    };
    const QString atual = novaPasta("atual");
    const QString path = novaPasta("path");
    criar(atual, naPastaAtual);
    criar(path, noPath);
    // PATH holds only this one folder, so nothing else on the system can be found.
    qputenv("PATH", QFile::encodeName(path));
    QVERIFY(QDir::setCurrent(atual));

    try {
        executarPrograma("ZAM7.exe", "");
        QFAIL("starting must fail");
    } catch (const EZamErro &e) {
        // The message is exactly the system text for that errno.
        QCOMPARE(e.mensagem(), textoDoSistema(erro));
    }
}

void TestPlatformIni::executarArgumentos_data()
{
    QTest::addColumn<QString>("argumentos");
    QTest::addColumn<QStringList>("recebidos");

    // Blanks only give no arguments. Blanks separate words, double quotes group words and are
    // removed, and runs of blanks make no empty arguments.
    QTest::newRow("none") << "" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList();
    QTest::newRow("one word") << "ZamdefTeste" << QStringList{"ZamdefTeste"};
    QTest::newRow("quoted with blanks")
        << "um \"dois tres\"  quatro" << QStringList{"um", "dois tres", "quatro"};
}

void TestPlatformIni::executarArgumentos()
{
    QFETCH(QString, argumentos);
    QFETCH(QStringList, recebidos);
    const QString atual = novaPasta("atual");
    QVERIFY(!copiarZam7(atual).isEmpty());
    QVERIFY(QDir::setCurrent(atual));

    executarPrograma("ZAM7.exe", argumentos);

    const std::vector<QJsonObject> inicios = esperarRegistroZam7(FRegistro, 1);
    QCOMPARE(inicios.size(), size_t(1));
    QCOMPARE(inicios.front()["args"].toArray(), QJsonArray::fromStringList(recebidos));
}

// The copy records the ini as it is when it starts, and section and key names are read without
// regard to case.
void TestPlatformIni::zam7RegistraZamconDoMomento()
{
    const QString atual = novaPasta("atual");
    QVERIFY(!copiarZam7(atual).isEmpty());
    QVERIFY(QDir::setCurrent(atual));
    const QString ini = atual + "/zamcon.ini";

    escreverArquivo(ini,
                    "[servidor]\r\nnome=srv1\r\nporta=3050\r\n[ZAM]\r\nCAMINHO=c:\\x\\ZAM.FDB\r\n");
    executarPrograma("ZAM7.exe", "");
    // Waiting for the first record before rewriting the ini makes sure the first copy read the old
    // file.
    QCOMPARE(esperarRegistroZam7(FRegistro, 1).size(), size_t(1));
    escreverArquivo(ini, "[SERVIDOR]\r\nPORTA=3055\r\n");
    executarPrograma("ZAM7.exe", "");

    // The log keeps every start in order, so both records come back, the first one first.
    const std::vector<QJsonObject> inicios = esperarRegistroZam7(FRegistro, 2);
    QCOMPARE(inicios.size(), size_t(2));
    QCOMPARE(inicios[0]["NOME"].toString(), QString("srv1"));
    QCOMPARE(inicios[0]["PORTA"].toString(), QString("3050"));
    QCOMPARE(inicios[0]["CAMINHO"].toString(), QString("c:\\x\\ZAM.FDB"));
    // The second file has no NOME or CAMINHO, so those come back null rather than the earlier
    // values.
    QVERIFY(inicios[1]["NOME"].isNull());
    QCOMPARE(inicios[1]["PORTA"].toString(), QString("3055"));
    QVERIFY(inicios[1]["CAMINHO"].isNull());
}

// Supplies main with a QCoreApplication. The moc file is included here because the class with
// Q_OBJECT lives in this .cpp.
QTEST_GUILESS_MAIN(TestPlatformIni)
#include "tst_ini.moc"
