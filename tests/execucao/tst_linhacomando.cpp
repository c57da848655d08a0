/*
 * Runs the built zamdados-sql binary (path from ZAMDADOS_SQL) as a separate process against
 * Firebird databases made by the test support code, and checks its standard output, error text and
 * exit status. initTestCase builds the shared data folder FPasta with four catalogued databases,
 * and most tests reach it through naPasta; others build folders of their own. rodar starts a
 * process through iniciar, waits up to two minutes and collects both outputs. Tests that must
 * signal, mount a disk or set a working folder drive the process themselves. Runs that store go
 * under a temporary XDG_DATA_HOME, and the store there is opened with TArmazemExecucoes to see
 * what was kept.
 */
#include "catalog/uTZamDadosList.h"
#include "execucao/armazemExecucoes.h"
#include "execucao/formatosSaida.h"
#include "execucao/motorExecucao.h"
#include "support/arquivosTeste.h"
#include "support/execucaoTeste.h"
#include "support/firebirdTeste.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

// One row per database from zamdef. The database built without zamdef fails on it, so on FPasta
// this text gives exit status 1 with one failure.
const QString sqlUltimo = QStringLiteral("select ultimo from zamdef");
// A cross join of four copies of rdb$types: long enough to be interrupted, or to pass a one-second
// limit, while still running.
const QString consultaLonga =
    QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");

struct TSaidaProcesso
{
    // Stays -1 when the process did not end in time or did not exit normally.
    int status = -1;
    QString saida;
    QString erros;
};

// Outcomes kept as the engine hands them over.
class TSaidaEmMemoria : public ISaidaExecucao
{
public:
    // Filled in arrival order, which varies between runs; the test sorts it by indice before use.
    std::vector<TResultadoBase> resultados;
    bool fim = false;

    // Copies the outcomes at the given positions as each batch of databases ends.
    void basesConcluidas(const TExecucao &execucao, const std::vector<int> &posicoes) override
    {
        for (const int p : posicoes)
            resultados.push_back(execucao.resultados()[std::size_t(p)]);
    }
    void execucaoConcluida(const TResumoExecucao &) override { fim = true; }
};

// The time each database took is the one thing two runs do not share.
QString semTempos(QString saida)
{
    // Matches "ms":N} at the end of a jsonl line; MultilineOption makes $ match at each line's
    // end, not only at the end of the text.
    static const QRegularExpression msJson(QStringLiteral("\"ms\":\\d+\\}$"),
                                           QRegularExpression::MultilineOption);
    // Matches the table's ", N ms" after the row count, e.g. "Alfa: 1 linha, 37 ms" becomes "Alfa:
    // 1 linha, 0 ms"; the captured row count is kept.
    static const QRegularExpression msTabela(QStringLiteral("(: \\d+ linhas?), \\d+ ms$"),
                                             QRegularExpression::MultilineOption);
    saida.replace(msJson, QStringLiteral("\"ms\":0}"));
    saida.replace(msTabela, QStringLiteral("\\1, 0 ms"));
    return saida;
}

} // namespace

// zamdados-sql run as a user runs it, over a catalogue of real databases.
class TstLinhaComando : public QObject
{
    Q_OBJECT

private:
    // Shared data folder of four databases, built once in initTestCase and read by most tests
    // through naPasta.
    TPastaDadosTeste FPasta;

    // Writes the catalogue of the folder's host with only the given names, so only these databases
    // are run.
    void catalogar(TPastaDadosTeste &pasta, const QStringList &nomes)
    {
        TZamDadosList lista(pasta.host());
        for (const QString &nome : nomes)
            lista.items().insert(nome, pasta.registro(nome));
        lista.save();
    }

    // The process is a child of the test object, so one never deleted is freed with it. An empty
    // environment means the process inherits the test's own.
    QProcess *iniciar(const QStringList &argumentos, const QProcessEnvironment &ambiente = {})
    {
        auto *processo = new QProcess(this);
        if (!ambiente.isEmpty())
            processo->setProcessEnvironment(ambiente);
        processo->start(QStringLiteral(ZAMDADOS_SQL), argumentos);
        return processo;
    }

    TSaidaProcesso rodar(const QStringList &argumentos, const QProcessEnvironment &ambiente = {})
    {
        QProcess *processo = iniciar(argumentos, ambiente);
        TSaidaProcesso resultado;
        // Two minutes at most. On timeout the process is killed, status stays -1 and the error
        // text says so, so the test's checks fail rather than hang.
        if (!processo->waitForFinished(120000)) {
            processo->kill();
            resultado.erros = QStringLiteral("did not end");
            return resultado;
        }
        // A crash or a kill has no meaningful exit code, so only a normal exit gives the code;
        // otherwise status is -1.
        resultado.status =
            processo->exitStatus() == QProcess::NormalExit ? processo->exitCode() : -1;
        resultado.saida = QString::fromUtf8(processo->readAllStandardOutput());
        resultado.erros = QString::fromUtf8(processo->readAllStandardError());
        delete processo;
        return resultado;
    }

    QStringList naPasta(const QStringList &argumentos) const
    {
        // Puts --pasta and FPasta's share in front of the given arguments.
        return QStringList{QStringLiteral("--pasta"), FPasta.compartilhamento()} + argumentos;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZAM_EXIGIR_FIREBIRD();
        TBaseTeste alfa = TBaseTeste::comTrabalhadores(QStringLiteral("Alfa"), 2);
        // A value with the csv separator and quotes, to check quoting in every format.
        alfa.ultimo = {QStringLiteral("7.4;2 \"x\"")};
        TBaseTeste beta = TBaseTeste::comTrabalhadores(QStringLiteral("Beta"), 1);
        // Beta and Gama differ only in the case of one letter: two spellings that grouping by
        // result puts together.
        beta.ultimo = {QStringLiteral("Versão 8")};
        TBaseTeste gama = TBaseTeste::comTrabalhadores(QStringLiteral("Gama"), 1);
        gama.ultimo = {QStringLiteral("versão 8")};
        TBaseTeste sem = TBaseTeste::comTrabalhadores(QStringLiteral("Sem zamdef"), 1);
        // This database lacks zamdef, so every query on zamdef fails there.
        sem.tabelasAusentes = {QStringLiteral("zamdef")};
        // criarBases gives an empty text on success and the reason otherwise.
        QCOMPARE(FPasta.criarBases({alfa, beta, gama, sem}), QString());
        catalogar(FPasta, {"Alfa", "Beta", "Gama", "Sem zamdef"});
    }

    // A data folder named relative to the current folder, as a user types it: the server,
    // which runs in a folder of its own, is given the whole path.
    void pastaRelativa()
    {
        const QFileInfo pasta(FPasta.compartilhamento());
        // A folder beside the data folder: the path from it, "../<data folder>", leads
        // nowhere from the server's own folder.
        QTemporaryDir vizinha(pasta.absolutePath() + QStringLiteral("/zamVizinha.XXXXXX"));
        QVERIFY(vizinha.isValid());
        QProcess processo;
        processo.setWorkingDirectory(vizinha.path());
        processo.start(QStringLiteral(ZAMDADOS_SQL),
                       {QStringLiteral("--pasta"), QStringLiteral("../") + pasta.fileName(),
                        QStringLiteral("-b"), QStringLiteral("Alfa"), sqlUltimo});
        QVERIFY(processo.waitForFinished(120000));
        const QString erros = QString::fromUtf8(processo.readAllStandardError());
        // Exit 0 and the summary show Alfa answered, so the relative path reached the server as a
        // whole path.
        QCOMPARE(processo.exitCode(), 0);
        QVERIFY2(erros.contains(QStringLiteral(
                     "1 base · 1 com resultado · 0 sem linhas · 0 falhas · 0 canceladas")),
                 qPrintable(erros));
        QVERIFY(QString::fromUtf8(processo.readAllStandardOutput())
                    .contains(QStringLiteral("7.4;2 \"x\"")));
    }

    // The three formats on a run where one database fails: exit status 1, each database
    // accounted for, the failure's message in its place.
    void formatos_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::newRow("csv by database") << QStringList{"-f", "csv"};
        QTest::newRow("csv by result") << QStringList{"-f", "csv", "-g", "resultado"};
        QTest::newRow("table by database") << QStringList{"-f", "tabela"};
        QTest::newRow("jsonl by database") << QStringList{"-f", "jsonl"};
    }
    void formatos()
    {
        QFETCH(QStringList, argumentos);
        // Status 1 because the database without zamdef fails; the summary counts the other three
        // as having results.
        const TSaidaProcesso r = rodar(naPasta(argumentos << sqlUltimo));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.erros.contains(QStringLiteral(
                     "4 bases · 3 com resultado · 0 sem linhas · 1 falha · 0 canceladas ·")),
                 qPrintable(r.erros));
        const QString tag = QTest::currentDataTag();
        if (tag == u"csv by database") {
            // csv lines end in CRLF; splitting after the last one leaves an empty piece, so 6
            // pieces are a header, 4 databases and that empty end.
            const QStringList linhas = r.saida.split(QStringLiteral("\r\n"));
            QCOMPARE(linhas.size(), 6);
            // Alfa's value contains the separator and quotes, so it is quoted with its inner
            // quotes doubled.
            QCOMPARE(linhas.mid(0, 4), QStringList({"base;ULTIMO;erro", "Alfa;\"7.4;2 \"\"x\"\"\";",
                                                    "Beta;Versão 8;", "Gama;versão 8;"}));
            // The failed database has an empty value and its error in the last field, which names
            // ZAMDEF.
            QVERIFY2(linhas[4].startsWith(QStringLiteral("Sem zamdef;;")), qPrintable(linhas[4]));
            QVERIFY2(linhas[4].contains(QStringLiteral("ZAMDEF")), qPrintable(linhas[4]));
        } else if (tag == u"csv by result") {
            const QStringList linhas = r.saida.split(QStringLiteral("\r\n"));
            QCOMPARE(linhas.first(), QStringLiteral("valor;contagem;base"));
            // The two spellings of one value share a group, headed by the first one met.
            QCOMPARE(linhas.filter(QStringLiteral(";2;")).size(), 2);
            QVERIFY(linhas.at(1).contains(QStringLiteral("ersão 8;2;")));
            QVERIFY(linhas.at(2).contains(QStringLiteral("ersão 8;2;")));
            QCOMPARE(linhas.filter(QStringLiteral("\"7.4;2 \"\"x\"\"\";1;Alfa")).size(), 1);
            // The failed database still gets a row, with count 1, under its own name.
            QCOMPARE(linhas.filter(QStringLiteral(";1;Sem zamdef")).size(), 1);
        } else if (tag == u"table by database") {
            QVERIFY2(r.saida.contains(QStringLiteral("Alfa: 1 linha, ")), qPrintable(r.saida));
            QVERIFY(r.saida.contains(QStringLiteral("  ULTIMO\n  7.4;2 \"x\"\n")));
            QVERIFY(r.saida.contains(QStringLiteral("Sem zamdef: FALHOU\n")));
        } else {
            QStringList bases;
            // Databases answer in any order, so each line is parsed on its own and the names are
            // sorted before the final comparison.
            for (const QString &linha : r.saida.split(u'\n', Qt::SkipEmptyParts)) {
                QJsonParseError erro;
                const QJsonObject objeto = QJsonDocument::fromJson(linha.toUtf8(), &erro).object();
                QCOMPARE(erro.error, QJsonParseError::NoError);
                const QString base = objeto.value("base").toString();
                bases << base;
                QVERIFY(objeto.contains("ms"));
                if (base == u"Sem zamdef") {
                    QVERIFY(objeto.value("erro").toString().contains(QStringLiteral("ZAMDEF")));
                    QCOMPARE(objeto.value("linhas").toArray().size(), 0);
                } else {
                    QVERIFY(!objeto.contains("erro"));
                    QCOMPARE(objeto.value("campos").toArray().at(0).toString(),
                             QStringLiteral("ULTIMO"));
                    QCOMPARE(objeto.value("linhas").toArray().size(), 1);
                }
            }
            bases.sort();
            QCOMPARE(bases, QStringList({"Alfa", "Beta", "Gama", "Sem zamdef"}));
        }
    }

    // 0 when every database answered; 2, with the reason and nothing run, for bad usage, a
    // refused text and a catalogue that cannot be loaded.
    void statusDeSaida_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        // "ALF" selects Alfa and nothing else: 1 base.
        QTest::newRow("all answer") << QStringList{"-b", "ALF", sqlUltimo} << 0
                                    << "1 base · 1 com resultado · 0 sem linhas · 0 falhas";
        QTest::newRow("unknown option") << QStringList{"--xyz", sqlUltimo} << 2 << "xyz";
        QTest::newRow("bad format") << QStringList{"-f", "xml", sqlUltimo} << 2 << "--formato";
        QTest::newRow("no text") << QStringList{} << 2 << "Falta o texto SQL";
        QTest::newRow("bad parallel") << QStringList{"-j", "0", sqlUltimo} << 2 << "--paralelo";
        // Refused before any database runs, with status 2 and the function that was refused.
        QTest::newRow("refused text") << QStringList{"select gen_id(g, 1) from rdb$database"} << 2
                                      << "O texto não foi executado em nenhuma base: GEN_ID";
        QTest::newRow("-b matches nothing")
            << QStringList{"-b", "Ômega", sqlUltimo} << 2 << "Nenhuma base de ";
    }
    void statusDeSaida()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        const TSaidaProcesso r = rodar(naPasta(argumentos));
        QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros));
        QCOMPARE(r.status, status);
    }

    // A text file is read as it was written: UTF-8 with or without its mark, from a file or
    // from standard input; one that is not UTF-8 as Windows-1252, with a warning. A NUL or
    // another control character is refused with its place.
    void arquivoSql_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("entradaPadrao");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("erros");
        const QString texto =
            QStringLiteral("select count(*) from zamdef where ultimo = 'Versão 8'");
        // With -b Beta only Beta runs, and its value "Versão 8" matches, so the count is 1. Text
        // read in the wrong encoding would lose the "ã" and give 0.
        const QString uma = QStringLiteral("base;COUNT;erro\r\nBeta;1;\r\n");
        const QString aviso = QStringLiteral("não está em UTF-8; lido como Windows-1252");
        QTest::newRow("UTF-8 without a mark") << texto.toUtf8() << false << 0 << uma << QString();
        // The UTF-8 byte-order mark in front must be dropped before the text is run.
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF") + texto.toUtf8() << false << 0 << uma << QString();
        QTest::newRow("standard input, UTF-8") << texto.toUtf8() << true << 0 << uma << QString();
        // Encoded as Windows-1252, which is not valid UTF-8 here, so the program must fall back
        // and warn.
        QTest::newRow("Windows-1252") << QByteArray(QStringEncoder("windows-1252").encode(texto))
                                      << false << 0 << uma << aviso;
        QTest::newRow("NUL")
            << QByteArray("select 1 from rdb$database\0garbage", 34) << false << 2 << QString()
            << QStringLiteral("caractere de controle U+0000 na posição 27 (linha 1, coluna 27)");
    }
    void arquivoSql()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, entradaPadrao);
        QFETCH(int, status);
        QFETCH(QString, saida);
        QFETCH(QString, erros);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("consulta.sql"));
        QFile escrita(arquivo);
        QVERIFY(escrita.open(QIODevice::WriteOnly));
        QCOMPARE(escrita.write(bytes), bytes.size());
        escrita.close();
        QProcess processo;
        // With "-a -" the same file is fed on standard input instead of being named.
        if (entradaPadrao)
            processo.setStandardInputFile(arquivo);
        processo.start(QStringLiteral(ZAMDADOS_SQL),
                       naPasta({"-b", "Beta", "-f", "csv", "-a",
                                entradaPadrao ? QStringLiteral("-") : arquivo}));
        QVERIFY(processo.waitForFinished(120000));
        const QString mensagens = QString::fromUtf8(processo.readAllStandardError());
        QCOMPARE(QString::fromUtf8(processo.readAllStandardOutput()), saida);
        // When no message is expected, the error text must hold no "aviso" at all.
        QVERIFY2(erros.isEmpty() ? !mensagens.contains(QStringLiteral("aviso"))
                                 : mensagens.contains(erros),
                 qPrintable(mensagens));
        QCOMPARE(processo.exitCode(), status);
    }

    // --repetir over the program's own outputs (which carry no byte-order mark) finds the
    // failed databases whose names have accents.
    void repetirNomesAcentuados_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::newRow("jsonl") << "jsonl";
        QTest::newRow("csv") << "csv";
    }
    void repetirNomesAcentuados()
    {
        QFETCH(QString, formato);
        // Static, so the folder and its databases are built once and shared by both data rows.
        static TPastaDadosTeste acentos;
        static bool criada = false;
        const QStringList falhas = {QStringLiteral("Construtora Águia"),
                                    QStringLiteral("Nova Empresa Ação")};
        if (!criada) {
            std::vector<TBaseTeste> bases;
            for (const QString &nome : falhas) {
                bases.push_back(TBaseTeste::comTrabalhadores(nome, 2));
                bases.back().tabelasAusentes = {QStringLiteral("zamdef")};
            }
            bases.push_back(TBaseTeste::comTrabalhadores(QStringLiteral("Simples"), 1));
            QCOMPARE(acentos.criarBases(bases), QString());
            catalogar(acentos, falhas + QStringList{QStringLiteral("Simples")});
            criada = true;
        }
        QTemporaryDir pasta;
        const QString anterior = pasta.filePath(QStringLiteral("anterior.") + formato);
        const QStringList naAcentos = {QStringLiteral("--pasta"), acentos.compartilhamento()};
        // Both accented databases lack zamdef and fail, so the first run exits 1 and its output
        // lists them as failed.
        QCOMPARE(rodar(naAcentos + QStringList{"-f", formato, "-o", anterior, sqlUltimo}).status,
                 1);
        // --repetir runs only the failed databases from that output; each has two workers, so
        // count is 2, and Simples does not appear.
        const TSaidaProcesso r = rodar(naAcentos + QStringList{"-f", "csv", "--repetir", anterior,
                                                               "select count(*) from trabalhador"});
        QCOMPARE(r.saida, QStringLiteral("base;COUNT;erro\r\nConstrutora Águia;2;\r\n"
                                         "Nova Empresa Ação;2;\r\n"));
        QVERIFY2(!r.erros.contains(QStringLiteral("aviso")), qPrintable(r.erros));
        QCOMPARE(r.status, 0);
    }

    // -o writes regular files only: onto a device, a FIFO or a folder it refuses before
    // anything runs, and leaves it as it was.
    void saidaQueNaoEArquivo_data()
    {
        QTest::addColumn<QStringList>("criar");
        QTest::addColumn<int>("tipo");
        QTest::newRow("character device (as /dev/full)")
            << QStringList{"mknod", "ALVO", "c", "1", "7"} << int(S_IFCHR);
        QTest::newRow("FIFO") << QStringList{"mkfifo", "ALVO"} << int(S_IFIFO);
        QTest::newRow("folder") << QStringList{"mkdir", "ALVO"} << int(S_IFDIR);
    }
    void saidaQueNaoEArquivo()
    {
        QFETCH(QStringList, criar);
        QFETCH(int, tipo);
        QTemporaryDir pasta;
        const QString alvo = pasta.filePath(QStringLiteral("saida"));
        // The ALVO placeholder becomes the real path, and the first word is taken off as the
        // command to run.
        criar.replace(criar.indexOf(QStringLiteral("ALVO")), alvo);
        QCOMPARE(QProcess::execute(criar.takeFirst(), criar), 0);
        const TSaidaProcesso r = rodar(naPasta({"-b", "Alfa", "-o", alvo, sqlUltimo}));
        QVERIFY2(r.erros.contains(QStringLiteral("não é um arquivo comum")), qPrintable(r.erros));
        // No summary line means nothing ran before the refusal.
        QVERIFY2(!r.erros.contains(QStringLiteral("com resultado")), qPrintable(r.erros));
        QCOMPARE(r.status, 2);
        struct stat depois;
        // lstat does not follow links, so it shows the object at the path itself still has its old
        // type.
        QCOMPARE(::lstat(QFile::encodeName(alvo).constData(), &depois), 0);
        QCOMPARE(int(depois.st_mode & S_IFMT), tipo);
    }

    // An output that cannot be written whole ends with status 3 and the system's reason, and
    // the run is not reported as a success; a file that was there stays as it was, and
    // nothing is left beside it. The disk is a small tmpfs of the test's own.
    void saidaSemEspaco_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("arquivo");
        QTest::newRow("standard output on /dev/full, jsonl") << "jsonl" << false;
        QTest::newRow("standard output on /dev/full, csv") << "csv" << false;
        QTest::newRow("standard output on /dev/full, table") << "tabela" << false;
        QTest::newRow("-o on a full disk, jsonl") << "jsonl" << true;
        QTest::newRow("-o on a full disk, csv") << "csv" << true;
        QTest::newRow("-o on a full disk, table") << "tabela" << true;
    }
    void saidaSemEspaco()
    {
        QFETCH(QString, formato);
        QFETCH(bool, arquivo);
        QTemporaryDir pasta;
        const QString disco = pasta.filePath(QStringLiteral("disco"));
        QVERIFY(QDir().mkpath(disco));
        const QString saida = disco + QStringLiteral("/saida.txt");
        // 19000 bytes: the old file fits on the 256 KiB disk, but the new output does not.
        const QByteArray anterior = QByteArray("a run of yesterday\n").repeated(1000);
        if (arquivo) {
            QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", disco}),
                     0);
            QFile velho(saida);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            QCOMPARE(velho.write(anterior), anterior.size());
        }
        // The guard unmounts the disk even when a check fails and returns early.
        const auto desmontar = qScopeGuard([&]() {
            if (arquivo)
                QProcess::execute("umount", {disco});
        });
        QProcess processo;
        // Every write to /dev/full fails with ENOSPC, the same reason a full disk gives.
        if (!arquivo)
            processo.setStandardOutputFile(QStringLiteral("/dev/full"));
        // About 2 MB of rows: more than the disk holds.
        const QString muitas = QStringLiteral(
            "select a.rdb$type_name from rdb$types a, rdb$types b where b.rdb$type < 10");
        QStringList argumentos = naPasta({"-f", formato, muitas});
        if (arquivo)
            argumentos << "-o" << saida;
        processo.start(QStringLiteral(ZAMDADOS_SQL), argumentos);
        QVERIFY(processo.waitForFinished(120000));
        const QString erros = QString::fromUtf8(processo.readAllStandardError());
        QCOMPARE(processo.exitCode(), 3);
        QVERIFY2(erros.contains(QStringLiteral("Não foi possível gravar %1: %2")
                                    .arg(arquivo ? saida : QStringLiteral("a saída padrão"),
                                         QString::fromLocal8Bit(std::strerror(ENOSPC)))),
                 qPrintable(erros));
        // The summary must not claim zero failures, so a run whose output was cut short is not
        // reported as a success.
        QVERIFY2(!erros.contains(QStringLiteral("0 falhas")), qPrintable(erros));
        if (arquivo) {
            QFile velho(saida);
            QVERIFY(velho.open(QIODevice::ReadOnly));
            QCOMPARE(velho.readAll(), anterior);
            // The old file is left whole, and no temporary file is left beside it.
            QCOMPARE(QDir(disco).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("saida.txt")});
        }
    }

    // A signal during the run leaves an existing -o file as it was, nothing beside it, and
    // says so.
    void interrompidoComArquivo_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void interrompidoComArquivo()
    {
        QFETCH(int, sinal);
        QTemporaryDir pasta;
        const QString saida = pasta.filePath(QStringLiteral("saida.csv"));
        // 13500 bytes of earlier output, which must survive the interruption byte for byte.
        const QByteArray anterior = QByteArray("base;COUNT;erro\r\nAlfa;1;\r\n").repeated(500);
        {
            QFile velho(saida);
            QVERIFY(velho.open(QIODevice::WriteOnly));
            QCOMPARE(velho.write(anterior), anterior.size());
        }
        QProcess *processo = iniciar(naPasta({"-f", "csv", "-o", saida, consultaLonga}));
        QVERIFY(processo->waitForStarted());
        // Waits, up to 20 s, until the server reports all four databases of this folder in use, so
        // the signal comes while queries are running.
        QTRY_COMPARE_WITH_TIMEOUT(TServidorFirebirdTeste::instancia()
                                      .bancosEmUso()
                                      .filter(FPasta.compartilhamento())
                                      .size(),
                                  4, 20000);
        ::kill(pid_t(processo->processId()), sinal);
        QVERIFY(processo->waitForFinished(5000));
        // Exit code is 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM.
        QCOMPARE(processo->exitCode(), 128 + sinal);
        const QString erros = QString::fromUtf8(processo->readAllStandardError());
        QVERIFY2(erros.contains(QStringLiteral("Interrompido: %1 ficou como estava").arg(saida)),
                 qPrintable(erros));
        QFile velho(saida);
        QVERIFY(velho.open(QIODevice::ReadOnly));
        QCOMPARE(velho.readAll(), anterior);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("saida.csv")});
    }

    // The help, the version and the parser's errors are Portuguese whatever the locale: no
    // word of the parser's English texts, SQL optional in the usage line, the formats and the
    // exit statuses under names of their own.
    void ajudaEmPortugues_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("esperados");
        // Portuguese texts the help must contain for both locales.
        const QStringList ajuda = {
            "Uso:",     "[SQL]", "Opções:", "Argumentos:", "Formato da saída", "Status de saída",
            "--version"};
        // Each case runs under the C locale and under pt_BR, so the texts must not follow the
        // locale.
        for (const QString &lang : {QStringLiteral("C"), QStringLiteral("pt_BR.UTF-8")}) {
            QTest::addRow("--help, LANG=%s", qPrintable(lang))
                << lang << QStringList{"--help"} << 0 << ajuda;
            QTest::addRow("unknown option, LANG=%s", qPrintable(lang))
                << lang << QStringList{"--bogus", sqlUltimo} << 2
                << QStringList{"Opção desconhecida 'bogus'."};
            QTest::addRow("missing value, LANG=%s", qPrintable(lang))
                << lang << QStringList{"-f"} << 2 << QStringList{"Faltando valor após '-f'."};
            QTest::addRow("--version, LANG=%s", qPrintable(lang))
                << lang << QStringList{"--version"} << 0 << QStringList{"zamdados-sql 0."};
        }
    }
    void ajudaEmPortugues()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, argumentos);
        QFETCH(int, status);
        QFETCH(QStringList, esperados);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LANGUAGE override LANG, so they are removed for LANG to decide.
        ambiente.remove(QStringLiteral("LC_ALL"));
        ambiente.remove(QStringLiteral("LANGUAGE"));
        ambiente.insert(QStringLiteral("LANG"), lang);
        const TSaidaProcesso r = rodar(argumentos, ambiente);
        const QString texto = r.saida + r.erros;
        for (const QString &esperado : esperados)
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + u'\n' + texto));
        // Words from the parser's English texts, which must all have been replaced.
        for (const char *ingles : {"Usage", "Options", "Arguments", "Displays", "Unknown",
                                   "Missing", "version information"})
            QVERIFY2(!texto.contains(QLatin1String(ingles)), qPrintable(texto));
        QCOMPARE(r.status, status);
    }

    // A NULL is jsonl's null, an empty text is ""; csv shows both as an empty field.
    void nuloEVazio()
    {
        TPastaDadosTeste pasta;
        TBaseTeste base = TBaseTeste::comTrabalhadores(QStringLiteral("Nulos"), 1);
        // Two rows: one NULL and one empty text.
        base.ultimo = {std::nullopt, QStringLiteral("")};
        QCOMPARE(pasta.criarBase(base), QString());
        catalogar(pasta, {QStringLiteral("Nulos")});
        const QStringList naPastaNulos = {"--pasta", pasta.compartilhamento()};
        const QString consulta =
            QStringLiteral("select ultimo, char_length(ultimo) from zamdef order by ultimo");
        const TSaidaProcesso json = rodar(naPastaNulos + QStringList{"-f", "jsonl", consulta});
        QCOMPARE(json.status, 0);
        const QJsonObject objeto = QJsonDocument::fromJson(json.saida.toUtf8()).object();
        QCOMPARE(objeto.value("linhas").toArray(),
                 QJsonArray({QJsonArray({QJsonValue::Null, QJsonValue::Null}),
                             QJsonArray({QStringLiteral(""), QStringLiteral("0")})}));
        const TSaidaProcesso csv = rodar(naPastaNulos + QStringList{"-f", "csv", consulta});
        // csv cannot tell NULL from empty: both rows show empty fields, and only char_length shows
        // 0 on the second.
        QCOMPARE(csv.saida,
                 QStringLiteral("base;ULTIMO;CHAR_LENGTH;erro\r\nNulos;;;\r\nNulos;;0;\r\n"));
    }

    // Values of a UTF8 column that Windows-1252 cannot hold come exactly, in every format,
    // beside the other columns' (NONE as stored); a NULL stays null in jsonl.
    void valoresForaDoWindows1252_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("csv") << "csv"
                             << QStringLiteral("base;ID;U;N;erro\r\nRotulos;1;łódź;ação;\r\n"
                                               "Rotulos;2;Ω 😀;;\r\n");
        QTest::newRow("jsonl") << "jsonl"
                               << QStringLiteral("[[\"1\",\"łódź\",\"ação\"],"
                                                 "[\"2\",\"Ω 😀\",null]]");
        QTest::newRow("tabela") << "tabela" << QStringLiteral("2   Ω 😀");
    }
    void valoresForaDoWindows1252()
    {
        QFETCH(QString, formato);
        QFETCH(QString, esperado);
        TPastaDadosTeste pasta;
        TBaseTeste base = TBaseTeste::comTrabalhadores(QStringLiteral("Rotulos"), 1);
        // Column u is UTF8 and n is NONE; the rows give the values as bytes, and the expected
        // outputs above show how each must come out.
        base.comandos = {
            QStringLiteral("create table rotulos (id integer, u varchar(20) character set utf8, "
                           "n varchar(20) character set none)"),
            QStringLiteral("insert into rotulos values (1, _UTF8 x'C582C3B364C5BA', "
                           "x'61E7E36F')"),
            QStringLiteral("insert into rotulos values (2, _UTF8 x'CEA920F09F9880', null)")};
        QCOMPARE(pasta.criarBase(base), QString());
        catalogar(pasta, {base.nome});
        // --nao-guardar, so this run adds nothing to the user's store.
        const TSaidaProcesso r = rodar({"--pasta", pasta.compartilhamento(), "--nao-guardar", "-f",
                                        formato, "select id, u, n from rotulos order by id"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.saida.contains(esperado), qPrintable(r.saida + r.erros));
    }

    // Results larger than what the program keeps in memory, written in each format, are the
    // bytes the same outcomes give when every row is held as values (the time each database
    // took aside); the run kept in the store holds every row. One database fails, three answer
    // at once, each with NULLs, empty texts and separators among some 40,000 rows (megabytes).
    void saidaGrandeComoEmMemoria_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("nome");
        QTest::newRow("jsonl") << int(TFormatoSaida::Jsonl) << "jsonl";
        QTest::newRow("csv") << int(TFormatoSaida::Csv) << "csv";
        QTest::newRow("tabela") << int(TFormatoSaida::Tabela) << "tabela";
    }
    void saidaGrandeComoEmMemoria()
    {
        QFETCH(int, formato);
        QFETCH(QString, nome);
        // Each database gives some tens of thousands of rows, with NULLs from nullif, empty texts
        // and values with ';' and quotes. The subquery on zamdef makes Sem zamdef fail. The ORDER
        // BY fixes row order, so outputs can be compared byte for byte.
        const QString consulta = QStringLiteral(
            "select a.rdb$type_name, b.rdb$type, nullif(mod(b.rdb$type, 3), 0) n, '' vazio, "
            "'a;\"b\"' || a.rdb$type sep, (select max(ultimo) from zamdef) ultimo "
            "from rdb$types a, rdb$types b where b.rdb$type < 20 "
            "order by a.rdb$field_name, a.rdb$type, b.rdb$field_name, b.rdb$type");
        // The locale given to lerComoTexto, which must match how the program writes values.
        const QLocale localDaSaida(QLocale::Portuguese, QLocale::Brazil);
        std::vector<TZamDadosItemPtr> bases;
        for (const char *base : {"Alfa", "Beta", "Gama", "Sem zamdef"})
            bases.push_back(FPasta.registro(QString::fromUtf8(base)));
        TSaidaEmMemoria emMemoria;
        {
            // The engine runs in this process and hands its outcomes to emMemoria. The block
            // destroys the engine before its results are used.
            TMotorExecucao motor(emMemoria);
            motor.iniciar(bases, consulta, lerComoTexto(localDaSaida));
            // Waits up to 60 s while processing events until execucaoConcluida is called.
            QTRY_VERIFY_WITH_TIMEOUT(emMemoria.fim, 60000);
        }
        // Sorted by indice, so position 3 is Sem zamdef, the fourth entry of bases.
        std::sort(
            emMemoria.resultados.begin(), emMemoria.resultados.end(),
            [](const TResultadoBase &a, const TResultadoBase &b) { return a.indice < b.indice; });
        QVERIFY(emMemoria.resultados[3].falhou());
        // Beyond what the program keeps in memory: its rows went to a temporary file.
        QVERIFY2(emMemoria.resultados[0].linhas.size() > 30000,
                 qPrintable(QString::number(emMemoria.resultados[0].linhas.size())));
        QBuffer esperada;
        esperada.open(QIODevice::WriteOnly);
        {
            // Writes the expected bytes into a memory buffer, grouped by database, with all
            // outcomes in one batch.
            TGravadorResultados gravador(TFormatoSaida(formato), TAgrupamentoSaida::Base, esperada);
            const TExecucaoEmLotes execucao = execucaoEmLotes({emMemoria.resultados});
            gravador.adicionar(execucao.execucao, execucao.lotes.front());
            gravador.concluir(execucao.execucao);
        }

        QTemporaryDir dados;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The store goes under this temporary folder, at ZamDados/execucoes, where it is opened at
        // the end.
        ambiente.insert("XDG_DATA_HOME", dados.path());
        const QString arquivo = dados.filePath(QStringLiteral("saida"));
        const TSaidaProcesso r = rodar(naPasta({"-f", nome, "-o", arquivo, consulta}), ambiente);
        QCOMPARE(r.status, 1);
        QFile saida(arquivo);
        QVERIFY(saida.open(QIODevice::ReadOnly));
        QString obtida = semTempos(QString::fromUtf8(saida.readAll()));
        QString esperadaSemTempos = semTempos(QString::fromUtf8(esperada.data()));
        // Sorted on both sides, since jsonl lines come in the order the databases answered.
        if (TFormatoSaida(formato) == TFormatoSaida::Jsonl) {
            // A line per database in the order they answered.
            QStringList linhas = obtida.split(u'\n');
            QStringList esperadas = esperadaSemTempos.split(u'\n');
            linhas.sort();
            esperadas.sort();
            obtida = linhas.join(u'\n');
            esperadaSemTempos = esperadas.join(u'\n');
        }
        QVERIFY(obtida == esperadaSemTempos);

        const TArmazemExecucoes armazem(dados.path() + QStringLiteral("/ZamDados/execucoes"));
        const std::vector<TExecucaoGuardada> guardadas = armazem.listar();
        QCOMPARE(guardadas.size(), std::size_t(1));
        const TExecucao guardada = armazem.abrir(guardadas[0].id);
        for (const TResultadoBase &e : emMemoria.resultados) {
            // Stored outcomes are in catalogue order, so each is found by its index.
            const TResultadoBase &g = guardada.resultados()[std::size_t(e.indice)];
            QCOMPARE(g.campos, e.campos);
            QVERIFY(g.linhas == e.linhas);
            QCOMPARE(g.erro, e.erro);
        }
    }

    // Grouped by difference: one line per database, its group, the group's size and how it
    // stands against the majority or the reference; exit status as for any run.
    void diferenca_data()
    {
        const QString contagem = QStringLiteral("select count(*) from trabalhador");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("status");
        // Each line of the output starts with the line given, in this order.
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("erros");
        // Sem zamdef answers here, since the count needs no zamdef. Beta, Gama and Sem zamdef each
        // count 1 worker and form the majority group of 3; Alfa counts 2 and is alone in group 2.
        QTest::newRow("majority, csv")
            << QStringList{"-g", "diferenca", "-f", "csv", contagem} << 0
            << QStringList{"base;grupo;tamanho;situacao;descricao;erro\r",
                           "Beta;1;3;igual;;\r",
                           "Gama;1;3;igual;;\r",
                           "Sem zamdef;1;3;igual;;\r",
                           "Alfa;2;1;difere;1 linha a mais, 1 a menos;\r",
                           ""}
            << "4 bases · 4 com resultado";
        // The reference is named in lower case and still matches Alfa. The others differ from it
        // by one row each: a_mais holds their "1", a_menos Alfa's "2".
        QTest::newRow("reference, jsonl")
            << QStringList{"--referencia", "alfa", "-f", "jsonl", contagem} << 0
            << QStringList{R"({"base":"Alfa","grupo":1,"situacao":"igual","tamanho":1})",
                           R"({"a_mais":[["1"]],"a_menos":[["2"]],"base":"Beta","campos":["COUNT"],"descricao":"1 linha a mais, 1 a menos","grupo":2,"situacao":"difere","tamanho":3})",
                           R"({"a_mais":[["1"]],"a_menos":[["2"]],"base":"Gama",)",
                           R"({"a_mais":[["1"]],"a_menos":[["2"]],"base":"Sem zamdef",)", ""}
            << "4 bases · 4 com resultado";
        // The reference fails on sqlUltimo, so the program warns and compares by majority. With
        // Beta and Gama differing by case, every database is its own group. Status 1 comes from
        // the failure.
        QTest::newRow("reference failed, table")
            << QStringList{"-g", "diferenca", "--referencia", "Sem zamdef", sqlUltimo} << 1
            << QStringList{"  base        grupo  tamanho  situacao  descricao ",
                           "  Alfa        1      1        igual",
                           "  Beta        2      1        difere    1 linha a mais, 1 a menos",
                           "  Gama        3      1        difere    1 linha a mais, 1 a menos",
                           "  Sem zamdef  4      1        erro      ",
                           ""}
            << "aviso: A base de referência Sem zamdef falhou; as bases foram comparadas com a "
               "maioria.";
        QTest::newRow("unknown reference")
            << QStringList{"--referencia", "Ômega", sqlUltimo} << 2 << QStringList{""}
            << "A base de referência \"Ômega\" não está entre as bases da execução.";
        QTest::newRow("reference grouped by database")
            << QStringList{"--referencia", "Alfa", "-g", "base", sqlUltimo} << 2 << QStringList{""}
            << "--referencia só vale com -g diferenca.";
    }
    void diferenca()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, status);
        QFETCH(QStringList, linhas);
        QFETCH(QString, erros);
        const TSaidaProcesso r = rodar(naPasta(argumentos));
        QVERIFY2(r.erros.contains(erros), qPrintable(r.erros));
        QCOMPARE(r.status, status);
        // Split on '\n' alone, so csv lines keep their '\r'; that is why the expected csv lines
        // end in "\r".
        const QStringList obtidas = r.saida.split(u'\n');
        QCOMPARE(obtidas.size(), linhas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i)
            QVERIFY2(obtidas[i].startsWith(linhas[i]), qPrintable(obtidas[i]));
    }

    // --repetir runs only the databases an earlier output lists as failed.
    void repetir_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::newRow("jsonl") << "jsonl";
        QTest::newRow("csv") << "csv";
    }
    void repetir()
    {
        QFETCH(QString, formato);
        QTemporaryDir pasta;
        const QString anterior = pasta.filePath(QStringLiteral("anterior.") + formato);
        // With -o the rows go to the file, so standard output is empty.
        const TSaidaProcesso primeira = rodar(naPasta({"-f", formato, "-o", anterior, sqlUltimo}));
        QCOMPARE(primeira.status, 1);
        QCOMPARE(primeira.saida, QString());
        const TSaidaProcesso segunda = rodar(
            naPasta({"-f", "csv", "--repetir", anterior, "select count(*) from trabalhador"}));
        // Only Sem zamdef failed the first time; re-run alone, it counts 1 worker.
        QCOMPARE(segunda.saida, QStringLiteral("base;COUNT;erro\r\nSem zamdef;1;\r\n"));
        QCOMPARE(segunda.status, 0);
    }

    void repetirArquivoDesconhecido()
    {
        QTemporaryDir pasta;
        const QString anterior = pasta.filePath(QStringLiteral("resultado.csv"));
        // Output grouped by result, which --repetir does not accept.
        QCOMPARE(rodar(naPasta({"-f", "csv", "-g", "resultado", "-o", anterior, sqlUltimo})).status,
                 1);
        const TSaidaProcesso r = rodar(naPasta({"--repetir", anterior, sqlUltimo}));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.erros.contains(QStringLiteral("--repetir")), qPrintable(r.erros));
    }

    void catalogoIlegivel()
    {
        QTemporaryDir pasta;
        // A folder named ZamDados.csv where the catalogue file would be, so the catalogue cannot
        // load.
        QVERIFY(QDir(pasta.path()).mkpath(QStringLiteral("ZamDados.csv")));
        const TSaidaProcesso r = rodar({"--pasta", pasta.path(), sqlUltimo});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.erros.contains(QStringLiteral("não pôde ser carregado")), qPrintable(r.erros));
    }

    // Runs are kept in the user's store and compared with an earlier one, stored or written as
    // jsonl: a changed row, a database that now fails; --nao-guardar keeps nothing, and a store
    // that cannot be written warns without touching the run or its output.
    void guardarEComparar()
    {
        TPastaDadosTeste pasta;
        QCOMPARE(pasta.criarBases({TBaseTeste::comTrabalhadores(QStringLiteral("A"), 1),
                                   TBaseTeste::comTrabalhadores(QStringLiteral("B"), 1),
                                   TBaseTeste::comTrabalhadores(QStringLiteral("C"), 1)}),
                 QString());
        catalogar(pasta, {"A", "B", "C"});
        QTemporaryDir dados;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("XDG_DATA_HOME", dados.path());
        const QStringList naPastaABC{"--pasta", pasta.compartilhamento()};
        // Lists the stored runs as csv, a header and then one line per run, newest first.
        const auto execucoesGuardadas = [&]() {
            return rodar(naPastaABC + QStringList{"--execucoes", "-f", "csv"}, ambiente)
                .saida.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        };

        const TSaidaProcesso primeira =
            rodar(naPastaABC + QStringList{"-f", "jsonl", sqlUltimo}, ambiente);
        QCOMPARE(primeira.status, 0);
        // The summary names the code the run was stored under.
        QVERIFY2(primeira.erros.contains(u" · guardada: "), qPrintable(primeira.erros));
        const QString anterior = dados.filePath("anterior.jsonl");
        // The first output is kept as jsonl so --comparar can also be given a file.
        escreverArquivo(anterior, primeira.saida.toUtf8());

        QString erro;
        // Changes B's value to 7.5 and drops zamdef from C, so the next runs find B changed and C
        // failing.
        QCOMPARE(consultarComoAdministrador(pasta.registro("B")->GetstringConnection(),
                                            "update zamdef set ultimo = '7.5'", &erro),
                 0);
        QCOMPARE(consultarComoAdministrador(pasta.registro("C")->GetstringConnection(),
                                            "drop table zamdef", &erro),
                 0);
        // Once against the latest stored run and once against the jsonl file; both must give the
        // same verdicts.
        for (const QString &comparar : {QStringLiteral("anterior"), anterior}) {
            const TSaidaProcesso r =
                rodar(naPastaABC + QStringList{"--comparar", comparar, "-f", "jsonl", sqlUltimo},
                      ambiente);
            QCOMPARE(r.status, 1);
            QStringList situacoes;
            QJsonObject mudou;
            for (const QString &linha : r.saida.split(u'\n', Qt::SkipEmptyParts)) {
                const QJsonObject objeto = QJsonDocument::fromJson(linha.toUtf8()).object();
                situacoes << objeto.value("base").toString() + u' ' +
                                 objeto.value("situacao").toString();
                if (objeto.value("situacao").toString() == u"mudou")
                    mudou = objeto;
            }
            // The groups come as the comparison orders them: newly failing, changed, equal.
            QCOMPARE(situacoes, (QStringList{"C passou a falhar", "B mudou", "A igual"}));
            QCOMPARE(mudou.value("a_mais").toArray(), QJsonArray{QJsonArray{"7.5"}});
            // The rows that left B: its value before the update.
            QCOMPARE(mudou.value("a_menos").toArray(), QJsonArray{QJsonArray{"7.4.2"}});
        }
        QStringList guardadas = execucoesGuardadas();
        // Header plus three stored runs: the first run and the two comparison runs.
        QCOMPARE(guardadas.size(), 4);
        QVERIFY2(guardadas[0].startsWith(u"codigo;quando;bases;falhas;verificacao;sql"),
                 qPrintable(guardadas[0]));
        // The newest run: 3 bases, 1 failure (C), no check, then its SQL.
        QVERIFY2(guardadas[1].endsWith(QStringLiteral(";3;1;;") + sqlUltimo),
                 qPrintable(guardadas[1]));

        QCOMPARE(rodar(naPastaABC + QStringList{"--nao-guardar", sqlUltimo}, ambiente).status, 1);
        QCOMPARE(execucoesGuardadas(), guardadas);

        QProcessEnvironment semArmazem = ambiente;
        // XDG_DATA_HOME points at a regular file, so the store cannot be made; the run must still
        // write its output and only warn.
        semArmazem.insert("XDG_DATA_HOME", anterior);
        const TSaidaProcesso semGuardar =
            rodar(naPastaABC + QStringList{"-f", "csv", sqlUltimo}, semArmazem);
        QCOMPARE(semGuardar.status, 1);
        QVERIFY2(semGuardar.erros.contains(u"aviso: Não foi possível"),
                 qPrintable(semGuardar.erros));
        QVERIFY(semGuardar.saida.startsWith(u"base;ULTIMO;erro\r\nA;7.4.2;\r\nB;7.5;\r\nC;;"));
        QVERIFY2(semGuardar.erros.contains(u"3 bases · 2 com resultado"),
                 qPrintable(semGuardar.erros));
    }

    // A stored run holds what the run gave: every value as the output wrote it, typed again
    // by its field's type; a failure; a database stopped by the time limit.
    void execucaoGuardadaComoASaida()
    {
        QTemporaryDir dados;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("XDG_DATA_HOME", dados.path());
        // One row with a column of each common type. The last column counts zamdef, so Sem zamdef
        // fails and the run exits 1.
        const QString tipos = QStringLiteral(
            "select cast(42 as integer) i, cast(-7000000000 as bigint) b, "
            "cast(3.25 as numeric(9,2)) n, cast(1.5 as double precision) d, "
            "cast('2024-01-31' as date) dt, cast('13:45:06' as time) t, "
            "cast('2024-01-31 13:45:06' as timestamp) ts, true bo, cast('ção' as char(5)) c, "
            "cast(null as varchar(5)) nulo, cast('' as varchar(5)) vazio, "
            "cast('texto' as blob sub_type text) bl, (select count(*) from zamdef) z "
            "from rdb$database");
        const TSaidaProcesso r = rodar(naPasta({"-f", "jsonl", tipos}), ambiente);
        QCOMPARE(r.status, 1);
        const TArmazemExecucoes armazem(dados.path() + QStringLiteral("/ZamDados/execucoes"));
        std::vector<TExecucaoGuardada> guardadas = armazem.listar();
        QCOMPARE(guardadas.size(), std::size_t(1));
        QCOMPARE(guardadas[0].pasta, FPasta.compartilhamento());
        QCOMPARE(guardadas[0].sql, tipos);
        QCOMPARE(guardadas[0].falhas, 1);
        const TExecucao guardada = armazem.abrir(guardadas[0].id);
        // The jsonl output is read back into a run to compare with what was stored.
        const TExecucao escrita = execucaoDeJsonl(r.saida, FPasta.compartilhamento(), tipos);
        // The output lists the databases as they answered; the run, in the catalogue's order.
        QCOMPARE(guardada.resultados().size(), escrita.resultados().size());
        for (const TResultadoBase &e : escrita.resultados()) {
            const auto g = std::find_if(guardada.resultados().begin(), guardada.resultados().end(),
                                        [&e](const TResultadoBase &r) { return r.nome == e.nome; });
            QVERIFY2(g != guardada.resultados().end(), qPrintable(e.nome));
            QCOMPARE(g->campos, e.campos);
            QCOMPARE(g->linhas, e.linhas);
            QCOMPARE(g->erro, e.erro);
        }
        // Stored outcomes keep catalogue order, so Alfa is first.
        const TResultadoBase &alfa = guardada.resultados().front();
        QCOMPARE(alfa.nome, QStringLiteral("Alfa"));
        // Column 9 is the NULL varchar and column 10 the empty one; they must stay distinct.
        QVERIFY(alfa.linhas.at(0).at(9).isNull());
        QVERIFY(!alfa.linhas.at(0).at(10).isNull());
        // char(5) pads 'ção' with two spaces; the count from zamdef is 1 in Alfa.
        const QVariantList esperados{qlonglong(42),
                                     qlonglong(-7000000000),
                                     3.25,
                                     1.5,
                                     QDate(2024, 1, 31),
                                     QTime(13, 45, 6),
                                     QDateTime(QDate(2024, 1, 31), QTime(13, 45, 6)),
                                     true,
                                     QStringLiteral("ção  "),
                                     QVariant(),
                                     QString(""),
                                     QStringLiteral("texto"),
                                     qlonglong(1)};
        for (int campo = 0; campo < int(esperados.size()); ++campo)
            QCOMPARE(guardada.valorTipado(alfa, 0, campo), esperados[campo]);
        QVERIFY(guardada.resultados().back().falhou());

        const TSaidaProcesso limite =
            rodar(naPasta({"-t", "1", "-b", "beta", "-f", "csv", consultaLonga}), ambiente);
        QCOMPARE(limite.status, 1);
        guardadas = armazem.listar();
        QCOMPARE(guardadas.size(), std::size_t(2));
        // listar gives newest first, so entry 0 is the run just stopped by the one-second limit.
        const TResultadoBase beta = armazem.abrir(guardadas[0].id).resultados().front();
        QCOMPARE(beta.nome, QStringLiteral("Beta"));
        QCOMPARE(beta.erro,
                 QStringLiteral("Tempo limite de 1 s esgotado; a consulta foi cancelada."));
        // No connection to these databases is left open after the cancellation.
        QCOMPARE(
            TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento()),
            QStringList());
    }

    // Each rule of a check, holding and broken, with the exit status; a check file that is
    // wrong is bad usage, named by its line.
    void verificar_data()
    {
        QTest::addColumn<QString>("verificacao");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("linhas");

        const QString contagem = QStringLiteral("select count(*) from trabalhador");
        // Each body follows "[verificacao]\nnome=v\n". No worker has registro above 100, so the
        // rule holds in every database.
        QTest::newRow("no rows, holds")
            << "regra=sem-linhas\n[sql]\nselect nome from trabalhador where registro > 100" << 0
            << QStringList{"verificacao;base;esperado;encontrado;erro"};
        // Only Alfa has two workers, so only Alfa has a row with registro 2 and breaks the rule.
        QTest::newRow("no rows, broken")
            << "regra=sem-linhas\n[sql]\nselect nome from trabalhador where registro = 2" << 1
            << QStringList{"verificacao;base;esperado;encontrado;erro",
                           "v;Alfa;sem linhas;1 linha;"};
        QTest::newRow("value, holds")
            << "regra=valor\nvalor=1\n[sql]\nselect situacao from "
               "trabalhador where registro = 1"
            << 0 << QStringList{"verificacao;base;esperado;encontrado;erro"};
        // Every database counts 1 except Alfa, whose 2 breaks the rule.
        QTest::newRow("value, broken")
            << "regra=valor\nvalor=1\n[sql]\n" + contagem << 1
            << QStringList{"verificacao;base;esperado;encontrado;erro", "v;Alfa;valor 1;2;"};
        // Joining zamdef fails in Sem zamdef, so its line has an error instead of a found value;
        // Alfa differs from the majority count.
        QTest::newRow("majority, broken and a failure")
            << "regra=maioria\n[sql]\nselect count(*) from trabalhador t, zamdef z" << 1
            << QStringList{"verificacao;base;esperado;encontrado;erro",
                           "v;Alfa;igual à maioria;1 linha a mais, 1 a menos;",
                           "v;Sem zamdef;igual à maioria;;\"Dynamic SQL Error"};
        QTest::newRow("reference, broken")
            << "regra=referencia\nreferencia=alfa\n[sql]\n" + contagem << 1
            << QStringList{"verificacao;base;esperado;encontrado;erro",
                           "v;Beta;igual a alfa;1 linha a mais, 1 a menos;",
                           "v;Gama;igual a alfa;1 linha a mais, 1 a menos;",
                           "v;Sem zamdef;igual a alfa;1 linha a mais, 1 a menos;"};
        // A check runs as any text does: read-only, so a write fails in every database.
        QTest::newRow("a write is refused")
            << "regra=sem-linhas\n[sql]\nupdate zamdef set ultimo = 'x'" << 1
            << QStringList{"verificacao;base;esperado;encontrado;erro", "v;Alfa;sem linhas;;",
                           "v;Beta;sem linhas;;", "v;Gama;sem linhas;;",
                           "v;Sem zamdef;sem linhas;;"};
        QTest::newRow("a text refused before it runs")
            << "regra=sem-linhas\n[sql]\nselect gen_id(g, 1) from rdb$database" << 2
            << QStringList{"zamdados-sql: ", "v.verificacao: "};
        QTest::newRow("bad rule") << "regra=igual\n[sql]\n" + contagem << 2
                                  << QStringList{"zamdados-sql: ", "linha 3: regra desconhecida"};
    }
    void verificar()
    {
        QFETCH(QString, verificacao);
        QFETCH(int, status);
        QFETCH(QStringList, linhas);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath("v.verificacao");
        // The two fixed lines are written in front of each row's body.
        escreverArquivo(arquivo, ("[verificacao]\nnome=v\n" + verificacao).toUtf8());
        const TSaidaProcesso r =
            rodar(naPasta({"--nao-guardar", "-f", "csv", "--verificar", arquivo}));
        QCOMPARE(r.status, status);
        // For status 2 the expected entries are pieces of the error text, and nothing may reach
        // standard output.
        if (status == 2) {
            for (const QString &parte : linhas)
                QVERIFY2(r.erros.contains(parte), qPrintable(r.erros));
            QVERIFY(r.saida.isEmpty());
            return;
        }
        const QStringList obtidas = r.saida.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(obtidas.size(), linhas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i)
            QVERIFY2(obtidas[i].startsWith(linhas[i]), qPrintable(obtidas[i]));
    }

    // "sem-mudanca" compares each run of the check with its previous run over the same data
    // folder, from one process to the next.
    void verificarSemMudanca()
    {
        TPastaDadosTeste pasta;
        QCOMPARE(pasta.criarBases({TBaseTeste::comTrabalhadores(QStringLiteral("A"), 1),
                                   TBaseTeste::comTrabalhadores(QStringLiteral("B"), 1)}),
                 QString());
        catalogar(pasta, {"A", "B"});
        QTemporaryDir dados;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("XDG_DATA_HOME", dados.path());
        const QString arquivo = dados.filePath("versao.verificacao");
        escreverArquivo(arquivo, "[verificacao]\nnome=Versão\nregra=sem-mudanca\n[sql]\n"
                                 "select ultimo from zamdef\n");
        const QStringList argumentos{
            "--pasta", pasta.compartilhamento(), "-f", "csv", "--verificar", arquivo};

        // Nothing earlier to compare with, so the first run passes with a notice.
        const TSaidaProcesso primeira = rodar(argumentos, ambiente);
        QCOMPARE(primeira.status, 0);
        QVERIFY2(primeira.erros.contains(u"não tem execução anterior"), qPrintable(primeira.erros));
        const TSaidaProcesso segunda = rodar(argumentos, ambiente);
        QCOMPARE(segunda.status, 0);
        // The second run matches the first in both databases.
        QVERIFY2(segunda.erros.contains(u"Versão: vale em 2 bases"), qPrintable(segunda.erros));
        QString erro;
        QCOMPARE(consultarComoAdministrador(pasta.registro("A")->GetstringConnection(),
                                            "update zamdef set ultimo = '7.5'", &erro),
                 0);
        // After A's value changes, the third run breaks the rule in A alone and exits 1.
        const TSaidaProcesso terceira = rodar(argumentos, ambiente);
        QCOMPARE(terceira.status, 1);
        QCOMPARE(terceira.saida, QStringLiteral("verificacao;base;esperado;encontrado;erro\r\n"
                                                "Versão;A;igual à execução anterior;mudou: 1 "
                                                "linha a mais, 1 a menos;\r\n"));
        // The runs of a check are not the text's own previous runs.
        QCOMPARE(rodar({"--pasta", pasta.compartilhamento(), "--comparar", "anterior",
                        "select ultimo from zamdef"},
                       ambiente)
                     .status,
                 2);
    }

    // A data folder that is not there, or has no ZAM_DADOS (a typing slip), is bad usage, not
    // a run in no database that ends as a success.
    void pastaSemBases_data()
    {
        QTest::addColumn<QString>("subpasta");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no such folder") << "nada"
                                        << "não existe";
        QTest::newRow("no ZAM_DADOS") << ""
                                      << "não tem a pasta ZAM_DADOS";
    }
    void pastaSemBases()
    {
        QFETCH(QString, subpasta);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        // An empty row value stands for a temporary folder that exists but has no ZAM_DADOS.
        const QString dados = subpasta.isEmpty() ? pasta.path() : pasta.filePath(subpasta);
        const TSaidaProcesso r = rodar({"--pasta", dados, sqlUltimo});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.erros.contains(mensagem), qPrintable(r.erros));
        QCOMPARE(r.saida, QString());
    }

    // Ctrl+C during a long query: the statements are cancelled on the server, the output is
    // complete, and the status is 130.
    void interrompido_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    }
    void interrompido()
    {
        QFETCH(int, sinal);
        QFETCH(int, status);
        QTemporaryDir dados;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("XDG_DATA_HOME", dados.path());
        QProcess *processo = iniciar(naPasta({"-f", "jsonl", consultaLonga}), ambiente);
        QVERIFY(processo->waitForStarted());
        const TServidorFirebirdTeste &servidor = TServidorFirebirdTeste::instancia();
        // Waits until all four databases are in use; consultaLonga needs no zamdef, so each of the
        // four runs it.
        QTRY_COMPARE_WITH_TIMEOUT(servidor.bancosEmUso().filter(FPasta.compartilhamento()).size(),
                                  4, 20000);
        QTest::qWait(300);
        QElapsedTimer relogio;
        relogio.start();
        ::kill(pid_t(processo->processId()), sinal);
        QVERIFY(processo->waitForFinished(5000));
        // The run must end within 3 s of the signal, with queries cancelled on the server.
        QVERIFY2(relogio.elapsed() < 3000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(processo->exitStatus(), QProcess::NormalExit);
        QCOMPARE(processo->exitCode(), status);
        const QStringList linhas =
            QString::fromUtf8(processo->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Every database, Sem zamdef included, writes one line marked Cancelado.
        QCOMPARE(linhas.size(), 4);
        for (const QString &linha : linhas)
            QVERIFY2(linha.contains(QStringLiteral("\"erro\":\"Cancelado\"")), qPrintable(linha));
        QCOMPARE(servidor.aguardarBancosLivres(FPasta.compartilhamento()), QStringList());
        // The interrupted run is kept, its databases cancelled.
        const TArmazemExecucoes armazem(dados.path() + QStringLiteral("/ZamDados/execucoes"));
        const std::vector<TExecucaoGuardada> guardadas = armazem.listar();
        QCOMPARE(guardadas.size(), std::size_t(1));
        const TExecucao guardada = armazem.abrir(guardadas[0].id);
        // The stored run counts all four databases as cancelled.
        QCOMPARE(guardada.resumo(0).canceladas, 4);
    }

    // A server that stops answering (its process stopped) does not keep the program: a signal
    // ends it within 3 s, while a query reads from that server and while the program is still
    // logging in to it.
    void servidorParado_data()
    {
        QTest::addColumn<bool>("lendo");
        QTest::addColumn<int>("sinal");
        QTest::newRow("reading, SIGINT") << true << int(SIGINT);
        QTest::newRow("logging in, SIGTERM") << false << int(SIGTERM);
    }
    void servidorParado()
    {
        QFETCH(bool, lendo);
        QFETCH(int, sinal);
        TServidorProprioTeste servidor;
        QVERIFY2(servidor.ativo(), qPrintable(servidor.erro()));
        TPastaDadosTeste pasta;
        QCOMPARE(pasta.criarBase(TBaseTeste::comTrabalhadores(QStringLiteral("Parada"), 1)),
                 QString());
        // Waits until this folder's databases are free on the shared server before the catalogue
        // points them elsewhere.
        QCOMPARE(TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento()),
                 QStringList());
        {
            TZamDadosList lista(pasta.host());
            const TZamDadosItemPtr registro = pasta.registro(QStringLiteral("Parada"));
            // The registry points at the test's own server, the one suspended below.
            registro->Setporta(servidor.porta());
            lista.items().insert(registro->Getnome(), registro);
            lista.save();
        }
        // Suspended before start, so the program is stuck logging in. Otherwise it is suspended
        // after 1.5 s, while the query is reading.
        if (!lendo)
            QVERIFY(servidor.suspender());
        QProcess *processo =
            iniciar({"--pasta", pasta.compartilhamento(), "-f", "jsonl", consultaLonga});
        QVERIFY(processo->waitForStarted());
        QTest::qWait(1500);
        if (lendo)
            QVERIFY(servidor.suspender());
        QElapsedTimer relogio;
        relogio.start();
        ::kill(pid_t(processo->processId()), sinal);
        const bool terminou = processo->waitForFinished(3000);
        const qint64 decorrido = relogio.elapsed();
        // A process still running after 3 s is killed, so it does not outlive the test; the check
        // below still fails.
        if (!terminou)
            processo->kill();
        QVERIFY2(terminou, qPrintable(QString::number(decorrido)));
        QCOMPARE(processo->exitCode(), 128 + sinal);
        // Even with the server stopped, the output reports the database as cancelled.
        QVERIFY(QString::fromUtf8(processo->readAllStandardOutput())
                    .contains(QStringLiteral("\"erro\":\"Cancelado\"")));
    }

    // A database still working past the limit is cancelled and counts as failed.
    void tempoLimite()
    {
        QElapsedTimer relogio;
        relogio.start();
        const TSaidaProcesso r =
            rodar(naPasta({"-t", "1", "-b", "beta", "-f", "csv", consultaLonga}));
        QCOMPARE(r.status, 1);
        // With -t 1 the whole run must end within 5 s.
        QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
        // A query that failed has no fields, so the header is only base;erro. The message is
        // quoted because it contains ';'.
        QVERIFY2(
            r.saida.contains(QStringLiteral(
                "base;erro\r\nBeta;\"Tempo limite de 1 s esgotado; a consulta foi cancelada.\"")),
            qPrintable(r.saida));
        QCOMPARE(
            TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento()),
            QStringList());
    }

    // A stop while a database is still fetching rows (tens of millions, written to the
    // temporary file as they come) ends it within seconds: the time limit reports it as
    // failed, a signal as cancelled, and nothing of its partial rows reaches the output.
    void paradaDuranteALeitura_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("time limit")
            << 0 << 1 << "Tempo limite de 1 s esgotado; a consulta foi cancelada.";
        QTest::newRow("SIGINT") << int(SIGINT) << 130 << "Cancelado";
    }
    void paradaDuranteALeitura()
    {
        QFETCH(int, sinal);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        const QString muitas =
            QStringLiteral("select a.rdb$type_name, b.rdb$type_name from rdb$types a, "
                           "rdb$types b, rdb$types c");
        QStringList argumentos{"-b", "beta", "-f", "jsonl", "--nao-guardar", muitas};
        // A signal of 0 means the row uses the time limit instead of a signal.
        if (!sinal)
            argumentos.prepend("-t1");
        QElapsedTimer relogio;
        relogio.start();
        QProcess *processo = iniciar(naPasta(argumentos));
        QVERIFY(processo->waitForStarted());
        if (sinal) {
            // Long enough to be well into the rows.
            QTest::qWait(1500);
            ::kill(pid_t(processo->processId()), sinal);
        }
        QVERIFY(processo->waitForFinished(10000));
        QVERIFY2(relogio.elapsed() < 6000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(processo->exitCode(), status);
        const QJsonObject objeto =
            QJsonDocument::fromJson(processo->readAllStandardOutput()).object();
        QCOMPARE(objeto.value("base").toString(), QStringLiteral("Beta"));
        QCOMPARE(objeto.value("erro").toString(), mensagem);
        // The partial rows already fetched are dropped: the failed database's line has no rows.
        QCOMPARE(objeto.value("linhas").toArray(), QJsonArray());
        QCOMPARE(
            TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento()),
            QStringList());
    }

    // A database whose rows cannot be kept (the temporary folder is full) fails alone, with
    // the reason; the others answer as ever.
    void semEspacoParaAsLinhas()
    {
        QTemporaryDir pasta;
        const QString disco = pasta.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(disco));
        // A 256 KiB tmpfs used as TMPDIR, too small for Alfa's rows.
        QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", disco}), 0);
        const auto desmontar = qScopeGuard([&]() { QProcess::execute("umount", {disco}); });
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("TMPDIR", disco);
        ambiente.insert("XDG_DATA_HOME", pasta.path());
        // Megabytes of rows from Alfa, the one database with two workers; none from the others.
        const QString consulta =
            QStringLiteral("select a.rdb$type_name, b.rdb$type_name from rdb$types a, rdb$types b "
                           "where (select count(*) from trabalhador) = 2");
        const TSaidaProcesso r = rodar(naPasta({"-f", "csv", consulta}), ambiente);
        QCOMPARE(r.status, 1);
        // Alfa fails alone, the other three end with no rows, and none is cancelled.
        QVERIFY2(r.erros.contains(QStringLiteral(
                     "4 bases · 0 com resultado · 3 sem linhas · 1 falha · 0 canceladas")),
                 qPrintable(r.erros));
        const QStringList linhas = r.saida.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(linhas.size(), 2);
        // Alfa's line has empty values for both fields, then the error naming the temporary
        // folder.
        QVERIFY2(linhas[1].startsWith(QStringLiteral("Alfa;;;")), qPrintable(linhas[1]));
        QVERIFY2(linhas[1].contains(QStringLiteral("Não foi possível gravar o arquivo temporário "
                                                   "das linhas em %1")
                                        .arg(disco)),
                 qPrintable(linhas[1]));
        // The temporary file of Alfa's rows was removed after the failure.
        QCOMPARE(QDir(disco).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A database whose path has accents answers whatever the locale says, one that is not
    // generated or plain ASCII included.
    void caminhoAcentuado_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lang");
        QTest::newRow("locale not generated") << QString() << "pt_XX.UTF-8";
        QTest::newRow("C") << "C"
                           << "C";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << QString();
    }
    void caminhoAcentuado()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lang);
        // Static, so the accented database is built once and shared by the three data rows.
        static TPastaDadosTeste acentos;
        static bool criada = false;
        if (!criada) {
            QCOMPARE(
                acentos.criarBase(TBaseTeste::comTrabalhadores(QStringLiteral("José Açaí"), 3)),
                QString());
            catalogar(acentos, {QStringLiteral("José Açaí")});
            criada = true;
        }
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // All three locale variables are cleared first, so only the row's values decide the
        // locale.
        ambiente.remove(QStringLiteral("LC_ALL"));
        ambiente.remove(QStringLiteral("LC_CTYPE"));
        ambiente.remove(QStringLiteral("LANG"));
        if (!lcAll.isEmpty())
            ambiente.insert(QStringLiteral("LC_ALL"), lcAll);
        if (!lang.isEmpty())
            ambiente.insert(QStringLiteral("LANG"), lang);
        const TSaidaProcesso r = rodar({"--pasta", acentos.compartilhamento(), "-f", "csv",
                                        "select count(*) from trabalhador"},
                                       ambiente);
        QVERIFY2(r.saida.contains(QStringLiteral("José Açaí;3;\r\n")),
                 qPrintable(r.saida + r.erros));
        QCOMPARE(r.status, 0);
    }
};

QTEST_GUILESS_MAIN(TstLinhaComando)
#include "tst_linhacomando.moc"
