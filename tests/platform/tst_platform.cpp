/*
 * Tests the platform helpers: reading and writing line-based text files with encoding detection,
 * error messages when a file cannot be opened or written, keeping the old file when the disk is
 * full, joining and mapping Windows and share paths to local paths, folder-name checks, the choice
 * of configuration folder and A–Z-only case changes. Each slot ending in _data builds rows of
 * inputs and expected results, and the slot of the same name fetches one row and compares. All
 * tests share one temporary folder, and the environment variables ZAMDADOS_SMB, ZAMDADOS_PASTA and
 * XDG_CONFIG_HOME are set just before the call under test and cleared after it. escreverArquivo
 * and lerArquivo move raw bytes, so each check sees exactly what the helpers wrote or read.
 */
#include "platform/arquivoTexto.h"
#include "platform/caminhos.h"
#include "platform/erros.h"
#include "platform/ini.h"
#include "platform/textoAsc.h"
#include "support/arquivosTeste.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <unistd.h>

// QTest runs each private slot in turn, and a slot named X_data supplies the rows for X, which
// runs once per row.
class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lerLinhas_data();
    void lerLinhas();
    void gravarLinhas_data();
    void gravarLinhas();
    void comecoComoBom_data();
    void comecoComoBom();
    void codificacaoMantida_data();
    void codificacaoMantida();
    void arquivoInexistente();
    void gravarSemPasta();
    void gravarEmPastaSomenteLeituraPreservaArquivo();
    void discoCheioMantemArquivo_data();
    void discoCheioMantemArquivo();
    void juntar_data();
    void juntar();
    void caminhoLocal_data();
    void caminhoLocal();
    void caminhoLocalSemMapeamento();
    void caminhoLocalNaoSobe_data();
    void caminhoLocalNaoSobe();
    void nomePasta_data();
    void nomePasta();
    void pastaDeConfiguracao_data();
    void pastaDeConfiguracao();
    void caixaAZ_data();
    void caixaAZ();

private:
    // Lives as long as the test object, so every row reuses the same fixed file names inside it;
    // each row writes its file afresh before reading it.
    QTemporaryDir FPasta;
};

// Rows map raw file bytes to the lines expected: CR, LF and CRLF each end a line, a last line
// without an end still counts, and a final end adds no empty line, so "a\r\n\r\n" gives "a" then
// one empty line.
void TestPlatform::lerLinhas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("linhas");

    const QStringList ab{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << ab;
    QTest::newRow("lf") << QByteArray("a\nb\n") << ab;
    QTest::newRow("cr") << QByteArray("a\rb\r") << ab;
    QTest::newRow("mixed, no final end") << QByteArray("a\r\nb") << ab;
    // LF followed by CR is not one end: LF ends "a", the CR ends an empty line, then "b" follows.
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("final empty line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("windows-1252") << QByteArray("Jo\xe3o \x80\r\n") << QStringList{u"João €"_qs};
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFJo\xC3\xA3o\r\n")
                               << QStringList{u"João"_qs};
    // The byte count is given because the data holds zero bytes, which would end a plain C string
    // early; here mark 2 + four 2-byte units = 10.
    QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFEJ\0\xE3\0\n\0b\0", 10)
                                  << QStringList{u"Jã"_qs, "b"};
    QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0J\0\xE3\0\r\0\n", 10)
                                  << QStringList{u"Jã"_qs};
    // Only the first mark is the file's: a second one is the text's U+FEFF.
    const QStringList comMarca{u"\uFEFFa"_qs};
    // The literal is split because "\xBFa" would read the hex digit a as part of the escape.
    QTest::newRow("utf-8, second mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                      "a")
                                        << comMarca;
    // Split for the same hex-escape reason; 6 bytes are two marks and one 2-byte unit.
    QTest::newRow("utf-16le, second mark") << QByteArray("\xFF\xFE\xFF\xFE"
                                                         "a\0",
                                                         6)
                                           << comMarca;
    QTest::newRow("utf-16be, second mark") << QByteArray("\xFE\xFF\xFE\xFF\0"
                                                         "a",
                                                         6)
                                           << comMarca;
}

// Writes the row's bytes, then checks lerLinhasTexto splits and decodes them as the row expects.
void TestPlatform::lerLinhas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, linhas);
    const QString nome = FPasta.filePath("leitura.txt");
    escreverArquivo(nome, bytes);
    QCOMPARE(lerLinhasTexto(nome), linhas);
}

// Rows map lines to the exact bytes written: CRLF after every line including the last, nothing at
// all for no lines, Windows-1252 without a mark when every character fits, otherwise UTF-8 with a
// mark for the whole file, as the Łódź row shows for the plain "x" too.
void TestPlatform::gravarLinhas_data()
{
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("none") << QStringList() << QByteArray();
    QTest::newRow("crlf after each line")
        << QStringList{"a", "", "b"} << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("windows-1252, no bom")
        << QStringList{u"Conceição €"_qs} << QByteArray("Concei\xe7\xe3o \x80\r\n");
    // A name Windows-1252 cannot hold must not come back as "?".
    QTest::newRow("utf-8 with bom when needed") << QStringList{u"Łódź"_qs, "x"}
                                                << QByteArray("\xEF\xBB\xBF\xC5\x81\xC3\xB3"
                                                              "d\xC5\xBA\r\nx\r\n");
    // The text's own U+FEFF is written after the file's mark, so reading strips only the first and
    // the character survives the round trip, matching the second-mark rows of lerLinhas_data.
    QTest::newRow("text that begins with U+FEFF") << QStringList{u"\uFEFFa"_qs}
                                                  << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                "a\r\n");
}

// Checks both the bytes and the read-back lines, so the writer and reader must agree on every row.
void TestPlatform::gravarLinhas()
{
    QFETCH(QStringList, linhas);
    QFETCH(QByteArray, bytes);
    const QString nome = FPasta.filePath("gravacao.txt");
    gravarLinhasTexto(nome, linhas);
    QCOMPARE(lerArquivo(nome), bytes);
    QCOMPARE(lerLinhasTexto(nome), linhas);
}

// Rows whose first line, written as Windows-1252, would begin with a byte-order mark must be
// written as UTF-8 with a mark instead, or reading them back would take that start for a mark;
// only a whole mark at the very start of the file triggers this.
void TestPlatform::comecoComoBom_data()
{
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<bool>("emAnsi");

    QStringList pastas;
    // Eight ordinary lines follow the mark-like first line in the "list of data folders" row.
    for (int i = 0; i < 8; ++i)
        pastas.append(QString("d:\\dados%1=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\").arg(i));
    // The marks of UTF-16 and UTF-8 read as Windows-1252.
    QTest::newRow("utf-16le mark") << QStringList{u"ÿþCLIENTE,x,1,2"_qs, "B,y,3,4"} << false;
    QTest::newRow("utf-16be mark") << QStringList{u"þÿ"_qs} << false;
    QTest::newRow("utf-8 mark") << QStringList{u"ï»¿ABC"_qs, u"ação"_qs} << false;
    QTest::newRow("list of data folders")
        << (QStringList{u"þÿ\\\\srv\\dados=/srv/"_qs} + pastas) << false;
    // Only the whole mark counts: other texts stay in Windows-1252 for the other machines.
    QTest::newRow("half a utf-8 mark") << QStringList{u"ï»x"_qs} << true;
    QTest::newRow("marks in the wrong order") << QStringList{u"þï»¿"_qs} << true;
    QTest::newRow("mark after the first line") << QStringList{"a", u"ÿþ"_qs} << true;
}

// Besides the round trip, decodes the raw file and checks which encoding the writer chose through
// decodificarTexto's out parameter.
void TestPlatform::comecoComoBom()
{
    QFETCH(QStringList, linhas);
    QFETCH(bool, emAnsi);
    const QString nome = FPasta.filePath("bom.txt");
    gravarLinhasTexto(nome, linhas);
    QCOMPARE(lerLinhasTexto(nome), linhas);
    TCodificacaoTexto lida;
    decodificarTexto(lerArquivo(nome), &lida);
    QCOMPARE(lida, emAnsi ? TCodificacaoTexto::Ansi : TCodificacaoTexto::Utf8Bom);
}

// Encoding enums go in as int columns and are cast back in the test.
void TestPlatform::codificacaoMantida_data()
{
    QTest::addColumn<int>("codificacao");
    QTest::newRow("ansi") << int(TCodificacaoTexto::Ansi);
    QTest::newRow("utf-8") << int(TCodificacaoTexto::Utf8Bom);
    QTest::newRow("utf-16le") << int(TCodificacaoTexto::Utf16LE);
    QTest::newRow("utf-16be") << int(TCodificacaoTexto::Utf16BE);
}

// For each of the four encodings, encoding then decoding returns the same text and reports the
// encoding it was written in.
void TestPlatform::codificacaoMantida()
{
    QFETCH(int, codificacao);
    const QString texto = u"[ZAM]\r\nCAMINHO=c:\\Ação\\ZAM.FDB\r\n"_qs;
    const QByteArray bytes = codificarTexto(texto, TCodificacaoTexto(codificacao));
    TCodificacaoTexto lida;
    QCOMPARE(decodificarTexto(bytes, &lida), texto);
    QCOMPARE(int(lida), codificacao);
}

// Failures come as EZamErro; the message quotes the path and then appends the system's reason.
void TestPlatform::arquivoInexistente()
{
    const QString nome = FPasta.filePath("nada.txt");
    try {
        lerLinhasTexto(nome);
        QFAIL("reading a missing file must fail");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(),
                 QString("Cannot open file \"%1\". No such file or directory").arg(nome));
    }
}

// Only the start of the message is compared, since the reason that follows comes from the system.
void TestPlatform::gravarSemPasta()
{
    const QString nome = FPasta.filePath("nao/existe.txt");
    try {
        gravarLinhasTexto(nome, {"a"});
        QFAIL("writing into a missing folder must fail");
    } catch (const EZamErro &e) {
        QVERIFY2(e.mensagem().startsWith(QString("Cannot create file \"%1\". ").arg(nome)),
                 qPrintable(e.mensagem()));
    }
}

// The file written before the folder is locked must still hold its old bytes after the failed
// write.
void TestPlatform::gravarEmPastaSomenteLeituraPreservaArquivo()
{
    const QString pasta = FPasta.filePath("somenteLeitura");
    QVERIFY(QDir().mkpath(pasta));
    const QString nome = pasta + "/antigo.txt";
    escreverArquivo(nome, "antigo\r\n");

    TPastaSomenteLeitura somenteLeitura(pasta);
    // When the folder cannot be made read-only, the test returns and counts as passed without
    // checking anything.
    if (!somenteLeitura.ativa())
        return;
    try {
        gravarLinhasTexto(nome, {"novo"});
        QFAIL("writing into a read-only folder must fail");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(),
                 QString("Cannot create file \"%1\". %2").arg(nome, somenteLeitura.motivo()));
    }
    QCOMPARE(lerArquivo(nome), QByteArray("antigo\r\n"));
}

// kib is the size of the small disk; registros is the number of catalogue lines, with zero
// choosing the ini case instead.
void TestPlatform::discoCheioMantemArquivo_data()
{
    QTest::addColumn<int>("kib");
    QTest::addColumn<int>("registros");

    // No records stands for a zamcon.ini of six lines, changed through one key.
    QTest::newRow("zamcon.ini") << 16 << 0;
    QTest::newRow("small catalogue") << 16 << 6;
    QTest::newRow("200 records") << 16 << 200;
    // Larger than the file's write buffer: written straight through.
    QTest::newRow("1000 records") << 64 << 1000;
}

// TDiscoCheio gives a folder of kib KiB; when it cannot be mounted, or filled, the test returns
// without a check.
void TestPlatform::discoCheioMantemArquivo()
{
    QFETCH(int, kib);
    QFETCH(int, registros);
    const QString pasta = FPasta.filePath("disco");
    QVERIFY(QDir().mkpath(pasta));
    TDiscoCheio disco(pasta, kib);
    if (!disco.montado())
        return;

    // Builds quantos CSV lines named prefix plus index; the old file uses "BASE" and the new one
    // "OUTRA", so the new content always differs from the old.
    const auto catalogo = [](int quantos, const QString &prefixo) {
        QStringList linhas;
        for (int i = 0; i < quantos; ++i)
            linhas.append(QString("%1%2,\"01/02/2020 10:00\",1234,3050").arg(prefixo).arg(i));
        return linhas;
    };
    // The ini case goes through gravarIni changing one key, the others through gravarLinhasTexto;
    // both must leave the old file untouched.
    const bool ini = registros == 0;
    const QString nome = pasta + (ini ? "/zamcon.ini" : "/ZamDados.csv");
    const QByteArray antigo = ini ? QByteArray("[SERVIDOR]\r\nNOME=srv1\r\nPORTA=3050\r\n[ZAM]\r\n"
                                               "CAMINHO=c:\\z\\A\\ZAM.FDB\r\nUSUARIO=u\r\n")
                                  : (catalogo(registros, "BASE").join("\r\n") + "\r\n").toLatin1();
    escreverArquivo(nome, antigo);
    // The disk is filled only after the old file is in place, so the write fails for lack of room,
    // not for lack of the file.
    if (!disco.encher())
        return;

    try {
        if (ini)
            gravarIni(nome, "ZAM", "CAMINHO", "c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\OUTRA\\ZAM.FDB");
        else
            gravarLinhasTexto(nome, catalogo(registros, "OUTRA"));
        QFAIL("writing to a full disk must fail");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(),
                 QString(u"Disco cheio: não há espaço para gravar o arquivo \"%1\", que "
                         u"ficou como estava"_qs)
                     .arg(nome));
    }
    QCOMPARE(lerArquivo(nome), antigo);
    // Nor is a temporary file left to take space.
    QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name).size(), 2);
}

// Rows require a backslash separator whenever the base holds one anywhere, and a slash otherwise,
// even for an empty base.
void TestPlatform::juntar_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("resultado");
    QTest::newRow("windows") << "c:\\Tessaron\\ZAM_7"
                             << "c:\\Tessaron\\ZAM_7\\ZAM_DADOS";
    QTest::newRow("network") << "\\\\srv1\\dados"
                             << "\\\\srv1\\dados\\ZAM_DADOS";
    QTest::newRow("posix") << "/srv/zam7"
                           << "/srv/zam7/ZAM_DADOS";
    QTest::newRow("mixed uses backslash") << "/srv\\x"
                                          << "/srv\\x\\ZAM_DADOS";
    QTest::newRow("empty") << ""
                           << "/ZAM_DADOS";
}

void TestPlatform::juntar()
{
    QFETCH(QString, base);
    QFETCH(QString, resultado);
    QCOMPARE(juntarCaminho(base, "ZAM_DADOS"), resultado);
}

// Share paths \\server\share\rest become ZAMDADOS_SMB/server/share/rest with slashes and their
// case kept; posix paths only swap backslashes for slashes; drive-letter paths go under
// /nonexistent so they never name a real file.
void TestPlatform::caminhoLocal_data()
{
    QTest::addColumn<QString>("caminho");
    QTest::addColumn<QString>("local");
    const QString smb = FPasta.path() + "/smb";
    QTest::newRow("posix unchanged") << "/srv/zam7/ZAM_DADOS"
                                     << "/srv/zam7/ZAM_DADOS";
    QTest::newRow("share with rest")
        << "\\\\SRV1\\dados\\ZAM_DADOS\\CLIENTE" << smb + "/SRV1/dados/ZAM_DADOS/CLIENTE";
    QTest::newRow("share alone") << "\\\\srv1\\dados" << smb + "/srv1/dados";
    QTest::newRow("backslashes in posix") << "/srv/zam7\\ZamDados.csv"
                                          << "/srv/zam7/ZamDados.csv";
    QTest::newRow("drive letter is never found") << "c:\\Tessaron\\ZAM_7"
                                                 << "/nonexistent/c:/Tessaron/ZAM_7";
}

// The mapping folder is created first, since caminhoLocalSemMapeamento shows a missing folder
// switches to another place.
void TestPlatform::caminhoLocal()
{
    QFETCH(QString, caminho);
    QFETCH(QString, local);
    QVERIFY(QDir().mkpath(FPasta.path() + "/smb"));
    qputenv("ZAMDADOS_SMB", QFile::encodeName(FPasta.path() + "/smb"));
    QCOMPARE(::caminhoLocal(caminho), local);
    qunsetenv("ZAMDADOS_SMB");
}

// With ZAMDADOS_SMB naming a missing folder, the share goes under the user's gvfs mount, with
// server and share lowercased (SRV1, Dados become srv1, dados) while the rest keeps its case.
void TestPlatform::caminhoLocalSemMapeamento()
{
    qputenv("ZAMDADOS_SMB", QFile::encodeName(FPasta.path() + "/naoExiste"));
    QCOMPARE(
        ::caminhoLocal("\\\\SRV1\\Dados\\ZAM_DADOS"),
        QString("/run/user/%1/gvfs/smb-share:server=srv1,share=dados/ZAM_DADOS").arg(getuid()));
    qunsetenv("ZAMDADOS_SMB");
}

// Every row runs twice, with the SMB mapping and with the desktop mount; bad server or share names
// ("", ".", "..", or with a slash) go under /nonexistent, and ".." in the rest is resolved but
// stops at the share or the drive.
void TestPlatform::caminhoLocalNaoSobe_data()
{
    QTest::addColumn<bool>("comSmb");
    QTest::addColumn<QString>("caminho");
    // The folder the local path must stay in; "@share" is where the row's SMB mapping puts
    // the share \\\\SRV\\DADOS.
    QTest::addColumn<QString>("dentroDe");
    // The exact local path where the path names something, else empty.
    QTest::addColumn<QString>("local");

    const QString nunca = "/nonexistent";
    for (const bool comSmb : {true, false}) {
        // Row names must differ, so the desktop rows get a suffix; returning QTestData& lets each
        // row stream its remaining columns.
        const auto linha = [&](const char *nome) -> QTestData & {
            return QTest::newRow(qPrintable(QString(nome) + (comSmb ? "" : ", desktop mount")))
                   << comSmb;
        };
        linha("no server, climbing") << "\\\\..\\..\\etc" << nunca << "";
        linha("server dot dot") << "\\\\..\\dados\\x" << nunca << "";
        linha("server dot") << "\\\\.\\dados\\x" << nunca << "";
        linha("empty server") << "\\\\\\dados\\x" << nunca << "";
        linha("share dot dot") << "\\\\SRV\\..\\..\\etc" << nunca << "";
        linha("share dot") << "\\\\SRV\\.\\x" << nunca << "";
        linha("slash in the server") << "\\\\a/../../../etc\\b\\c" << nunca << "";
        linha("slash in the share") << "\\\\SRV\\d/../../..\\etc" << nunca << "";
        // Three ".." from DADOS would climb above the share; the expected path stops at the
        // share's root and keeps "etc".
        linha("rest climbs above the share") << "\\\\SRV\\DADOS\\..\\..\\..\\etc"
                                             << "@share"
                                             << "@share/etc";
        linha("slashes in the rest climb too") << "\\\\SRV\\DADOS\\a/../../../etc/passwd"
                                               << "@share"
                                               << "@share/etc/passwd";
        // A and .. cancel, leaving ZAM_DADOS/B.
        linha("dot dot inside the share stays") << "\\\\SRV\\DADOS\\ZAM_DADOS\\A\\..\\B"
                                                << "@share"
                                                << "@share/ZAM_DADOS/B";
        linha("dots in names are names") << "\\\\SRV\\DADOS\\a..b\\...\\.x"
                                         << "@share"
                                         << "@share/a..b/.../.x";
        // The two ".." stop at the drive, giving /nonexistent/c:/etc/passwd.
        linha("drive climbing") << "c:\\..\\..\\etc\\passwd" << nunca
                                << "/nonexistent/c:/etc/passwd";
        linha("drive with slashes climbing")
            << "c:/../../etc/passwd" << nunca << "/nonexistent/c:/etc/passwd";
        // No exact path is expected here, only that it stays under /nonexistent.
        linha("drive without separator") << "c:..\\..\\..\\etc" << nunca << "";
    }
}

// Replaces "@share" with this row's share folder, lowercase under gvfs for the desktop rows.
void TestPlatform::caminhoLocalNaoSobe()
{
    QFETCH(bool, comSmb);
    QFETCH(QString, caminho);
    QFETCH(QString, dentroDe);
    QFETCH(QString, local);
    const QString smb = FPasta.path() + "/smb";
    QVERIFY(QDir().mkpath(smb));
    qputenv("ZAMDADOS_SMB", QFile::encodeName(comSmb ? smb : FPasta.path() + "/naoExiste"));
    const QString compartilhamento =
        comSmb ? smb + "/SRV/DADOS"
               : QString("/run/user/%1/gvfs/smb-share:server=srv,share=dados").arg(getuid());
    dentroDe.replace("@share", compartilhamento);
    local.replace("@share", compartilhamento);

    const QString mapeado = ::caminhoLocal(caminho);
    // Cleared before the checks, since a failed QVERIFY returns at once and would leave the
    // variable set for later tests.
    qunsetenv("ZAMDADOS_SMB");
    // Whatever the file system makes of the path, it stays inside that folder.
    const QString limpo = QDir::cleanPath(mapeado);
    // The trailing slash keeps a sibling such as /nonexistentx from passing as inside.
    QVERIFY2(limpo.startsWith(dentroDe + "/"), qPrintable(mapeado));
    // Checked on the raw result too, so no ".." reaches the file system even before cleaning.
    QVERIFY2(!mapeado.split('/').contains(".."), qPrintable(mapeado));
    if (!local.isEmpty())
        QCOMPARE(mapeado, local);
}

// Rows refuse empty or blank names, slashes, backslashes, colons, question marks, control
// characters, "." and any "..", a final blank or dot, and device names in any case even with an
// extension, while a longer name starting with one, as CONTA, is accepted.
void TestPlatform::nomePasta_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("valido");
    QTest::newRow("plain") << "CLIENTE-SP" << true;
    QTest::newRow("accents and blanks") << u"Padaria São João"_qs << true;
    QTest::newRow("one letter") << "A" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot dot inside") << "a..b" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("control character") << "a\tb" << false;
    QTest::newRow("colon") << "c:" << false;
    QTest::newRow("question mark") << "a?" << false;
    QTest::newRow("final blank") << "a " << false;
    QTest::newRow("final dot") << "a." << false;
    QTest::newRow("device name") << "con" << false;
    QTest::newRow("device name with extension") << "COM1.txt" << false;
    QTest::newRow("longer than a device name") << "CONTA" << true;
}

void TestPlatform::nomePasta()
{
    QFETCH(QString, nome);
    // QTEST compares the result with the row's "valido" column directly.
    QTEST(nomePastaValido(nome), "valido");
}

// Rows require: a folder with ZAM7.exe beside keeps its files; an installed prefix bin folder uses
// a non-empty variable, else XDG_CONFIG_HOME/ZamDados; any other folder keeps its files while
// writable, and when read-only uses a non-empty variable, else still the program folder.
void TestPlatform::pastaDeConfiguracao_data()
{
    // The program's folder, under a folder of its own for each case.
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<bool>("comZam7");
    QTest::addColumn<bool>("somenteLeitura");
    // Not set at all when null.
    QTest::addColumn<QString>("variavel");
    // Where the files go: "programa", "variavel" or "usuario" (XDG_CONFIG_HOME/ZamDados).
    QTest::addColumn<QString>("esperada");

    const QString outra = FPasta.filePath("configuracao");
    // A copy of the program in a folder of the user's: beside the program while it may
    // write there.
    QTest::newRow("writable, no variable") << "copia" << false << false << QString() << "programa";
    QTest::newRow("writable, variable set: still beside the program")
        << "copia" << false << false << outra << "programa";
    QTest::newRow("read-only, variable set") << "copia" << false << true << outra << "variavel";
    QTest::newRow("read-only, no variable") << "copia" << false << true << QString() << "programa";
    QTest::newRow("read-only, empty variable") << "copia" << false << true << ""
                                               << "programa";
    QTest::newRow("bin of a build tree")
        << "build/bin" << false << false << QString() << "programa";
    QTest::newRow("a folder only named like a prefix")
        << "meuusr/bin" << false << false << QString() << "programa";
    QTest::newRow("lib of a prefix")
        << "usr/lib/zamdados" << false << false << QString() << "programa";
    // The main application's folder keeps its files, whatever its name.
    QTest::newRow("usr/bin with ZAM7.exe beside")
        << "usr/bin" << true << false << outra << "programa";
    // Installed: never beside the program, though the folder is writable (root, a DESTDIR).
    QTest::newRow("usr/bin, no variable") << "usr/bin" << false << false << QString() << "usuario";
    QTest::newRow("usr/bin, variable set") << "usr/bin" << false << false << outra << "variavel";
    QTest::newRow("usr/bin, empty variable") << "usr/bin" << false << false << ""
                                             << "usuario";
    QTest::newRow("usr/bin, read-only, no variable")
        << "usr/bin" << false << true << QString() << "usuario";
    QTest::newRow("usr/local/bin") << "usr/local/bin" << false << false << QString() << "usuario";
    QTest::newRow("opt/zamdados/bin")
        << "opt/zamdados/bin" << false << false << QString() << "usuario";
    QTest::newRow("a user's .local/bin")
        << "casa/.local/bin" << false << false << QString() << "usuario";
}

// Each row gets its own case folder, so folders built by earlier rows and any configuration folder
// they made cannot affect it.
void TestPlatform::pastaDeConfiguracao()
{
    QFETCH(QString, pasta);
    QFETCH(bool, comZam7);
    QFETCH(bool, somenteLeitura);
    QFETCH(QString, variavel);
    QFETCH(QString, esperada);

    const QTemporaryDir pastaDoCaso(FPasta.filePath("caso-XXXXXX"));
    QVERIFY(pastaDoCaso.isValid());
    const QString caso = pastaDoCaso.path();
    const QString programa = caso + u'/' + pasta;
    QVERIFY(QDir().mkpath(programa));
    if (comZam7)
        escreverArquivo(programa + "/ZAM7.exe", "MZ");
    if (variavel.isNull())
        qunsetenv("ZAMDADOS_PASTA");
    else
        qputenv("ZAMDADOS_PASTA", QFile::encodeName(variavel));
    const QString configuracao = caso + "/config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracao));
    // Clears both variables on every exit from the test, including a failed check.
    const auto fim = qScopeGuard([] {
        qunsetenv("ZAMDADOS_PASTA");
        qunsetenv("XDG_CONFIG_HOME");
    });
    // Declared after pastaDoCaso, so it is destroyed first and whatever it undoes happens before
    // the case folder removes itself.
    std::optional<TPastaSomenteLeitura> trava;
    if (somenteLeitura) {
        trava.emplace(programa);
        // Unlike the earlier read-only test, a lock that cannot be made here fails the row instead
        // of skipping it.
        QVERIFY(trava->ativa());
    }
    const QString resposta = ::pastaDeConfiguracao(programa);
    // The per-user folder is created by the call; in every other case the configuration folder
    // must not be created at all.
    if (esperada == u"usuario") {
        QCOMPARE(resposta, configuracao + "/ZamDados");
        // Made for the files that will be written there.
        QVERIFY(QFileInfo(resposta).isDir());
    } else {
        QCOMPARE(resposta, esperada == u"variavel" ? variavel : programa);
        QVERIFY(!QFileInfo::exists(configuracao));
    }
}

// Only ASCII A–Z and a–z change; accented letters such as É stay, and @ [ ` { are the characters
// just beside those ranges.
void TestPlatform::caixaAZ_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("minusculas");
    QTest::addColumn<QString>("maiusculas");
    QTest::newRow("A a Z") << "AZaz09"
                           << "azaz09"
                           << "AZAZ09";
    QTest::newRow("acentuadas ficam")
        << QString::fromUtf8("JOSÉ Ç é") << QString::fromUtf8("josÉ Ç é")
        << QString::fromUtf8("JOSÉ Ç é");
    QTest::newRow("vizinhos de A, Z, a e z") << "@[`{"
                                             << "@[`{"
                                             << "@[`{";
    QTest::newRow("so a ultima muda") << "abc1Z"
                                      << "abc1z"
                                      << "ABC1Z";
    QTest::newRow("vazio") << ""
                           << ""
                           << "";
}

// Besides the results, checks that the input is unchanged and that a result shares the input's
// buffer exactly when nothing changed, as for "@[`{" in both directions.
void TestPlatform::caixaAZ()
{
    QFETCH(QString, texto);
    QFETCH(QString, minusculas);
    QFETCH(QString, maiusculas);
    const QString original = texto;
    const QString dobrado = minusculasAZ(texto);
    const QString erguido = maiusculasAZ(texto);
    QCOMPARE(dobrado, minusculas);
    QCOMPARE(erguido, maiusculas);
    QCOMPARE(texto, original);
    // A text that stays the same is the same text: no copy of its characters is made.
    QCOMPARE(dobrado.constData() == texto.constData(), texto == minusculas);
    QCOMPARE(erguido.constData() == texto.constData(), texto == maiusculas);
}

// Runs the slots with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
