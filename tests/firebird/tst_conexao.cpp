/*
 * Runs TConsultaZam against real Firebird databases made by the test server. It checks how the
 * query reads fields, rows and types as text and converts text to and from Windows-1252. It also
 * checks that failures carry the library's or server's messages, that anything that could write is
 * refused, that silent servers are waited for, and that attachments are returned. initTestCase
 * builds five databases in FPasta that most slots share; registro gives the item whose connection
 * string a query opens. emUso waits for the folder's databases to be freed and returns those still
 * attached, so an empty list means nothing was left behind.
 */
#include "firebird/conexaoZam.h"
#include "firebird/rotinas.h"
#include "platform/erros.h"
#include "support/firebirdTeste.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <latch>
#include <thread>

namespace {

// Accents, dash, ampersand and euro sign exercise the Windows-1252 conversion; razaoPadaria is
// stored as padaria's razao and read back from empresa below.
const QString padaria = QStringLiteral("Padaria São João");
const QString rotinasBase = QStringLiteral("Rotinas");
const QString razaoPadaria = QStringLiteral("Padaria São João — Açúcar & Café € Ltda");

// The message of the failure of Open, or "" when it did not fail.
QString falhaDoOpen(TConsultaZam &consulta)
{
    // Open reports failure only by throwing EZamErro, so an empty string means it opened and each
    // test can compare the outcome with one expected message.
    try {
        consulta.Open();
    } catch (const EZamErro &erro) {
        return erro.mensagem();
    }
    return QString();
}

} // namespace

class TstConexao : public QObject
{
    Q_OBJECT

private:
    // The databases built once in initTestCase, shared by every slot that does not make its own
    // TPastaDadosTeste.
    TPastaDadosTeste FPasta;

    TZamDadosItemPtr registro(const QString &nome) const { return FPasta.registro(nome); }
    QStringList emUso() const
    {
        return TServidorFirebirdTeste::instancia().aguardarBancosLivres(FPasta.compartilhamento());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZAM_EXIGIR_FIREBIRD();
        // The tests below find 15 workers here, 12 with situacao '1' and 3 with '2', in registro
        // order.
        TBaseTeste padariaBase = TBaseTeste::comTrabalhadores(padaria, 12, 3);
        padariaBase.razao = razaoPadaria;
        // The sequence starts at 100, the value every later gen_id(g, 0) expects to find
        // unchanged.
        padariaBase.comandos = {QStringLiteral("create sequence g"),
                                QStringLiteral("alter sequence g restart with 100")};
        TBaseTeste nulos;
        nulos.nome = QStringLiteral("Nulos");
        // Nulos has a zamdef row with NULL ultimo, an empresa row with NULL uf, two workers with
        // NULL situacao and one with '1'.
        nulos.ultimo = {std::nullopt};
        nulos.uf = {std::nullopt};
        nulos.trabalhadores = {{std::nullopt, 2}, {QStringLiteral("1"), 1}};
        TBaseTeste vazia;
        vazia.nome = QStringLiteral("Vazia");
        // Empty lists leave Vazia's zamdef and empresa without rows.
        vazia.ultimo = {};
        vazia.uf = {};
        TBaseTeste semZamdef = TBaseTeste::comTrabalhadores(QStringLiteral("Sem zamdef"), 4);
        // Querying zamdef here fails only after the attachment is made, which conexaoDevolvida
        // relies on.
        semZamdef.tabelasAusentes = {QStringLiteral("zamdef")};
        TBaseTeste rotinas = TBaseTeste::comTrabalhadores(rotinasBase, 5);
        // Each routine here writes in its own way: a sequence step, NEXT VALUE FOR, a view over a
        // writing procedure, EXECUTE STATEMENT to another database, a DELETE of monitoring rows,
        // an autonomous transaction, and three levels of nesting. p_le, f_le and v_le only read;
        // registro_uso lets a write be counted.
        rotinas.comandos = {
            QStringLiteral("create sequence g"),
            QStringLiteral("alter sequence g restart with 100"),
            QStringLiteral("create table registro_uso (n integer)"),
            QStringLiteral("create procedure p_gen returns (v bigint) as begin v = gen_id(g, 1); "
                           "suspend; end"),
            QStringLiteral("create function f_gen returns bigint as begin return next value for "
                           "g; end"),
            QStringLiteral("create view v_gen (v) as select v from p_gen"),
            QStringLiteral("create procedure p_ext returns (v integer) as begin execute statement "
                           "'select 1 from rdb$database' on external 'localhost:/tmp/x.fdb' into "
                           ":v; suspend; end"),
            QStringLiteral("create procedure p_mon returns (n integer) as begin delete from "
                           "mon$attachments where mon$attachment_id <> current_connection; "
                           "n = row_count; suspend; end"),
            QStringLiteral("create procedure p_auto returns (n integer) as begin in autonomous "
                           "transaction do insert into registro_uso values (1); n = 1; suspend; "
                           "end"),
            QStringLiteral("create procedure p_nivel2 returns (v bigint) as begin for select v "
                           "from p_gen into :v do suspend; end"),
            QStringLiteral("create view v_nivel3 (v) as select v from p_nivel2"),
            // Only reads, though its text has the words of a write in a literal and a comment.
            QStringLiteral("create procedure p_le returns (n integer, t varchar(30)) as begin "
                           "/* update trabalhador */ select count(*) from trabalhador into :n; "
                           "t = 'insert into x'; suspend; end"),
            QStringLiteral("create function f_le returns integer as begin return (select "
                           "count(*) from trabalhador); end"),
            QStringLiteral("create view v_le as select n, t from p_le")};
        // criarBases returns an empty string when every database was made, otherwise its error.
        QCOMPARE(FPasta.criarBases({padariaBase, nulos, vazia, semZamdef, rotinas}), QString());
    }

    // Field 0 as text and as integer: counts, text, NULL and no row at all.
    void campoZero_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("eof");
        // The integer, or the failure reading it as one.
        QTest::addColumn<qint32>("inteiro");
        QTest::addColumn<QString>("erroInteiro");

        QTest::newRow("active workers")
            << padaria << "select count(*) from trabalhador where situacao = '1'"
            << "12" << false << 12 << "";
        QTest::newRow("all workers") << padaria << "select count(*) from trabalhador"
                                     << "15" << false << 15 << "";
        // Text that is not an integer makes campoInteiro throw with the conversion message, while
        // campoTexto still returns it.
        QTest::newRow("version text")
            << padaria << "select ultimo from zamdef"
            << "7.4.2" << false << 0 << "'7.4.2' is not a valid integer value";
        // NULL reads as empty text and as 0 without error, yet Eof stays false because a row
        // exists.
        QTest::newRow("NULL version") << "Nulos"
                                      << "select ultimo from zamdef"
                                      << "" << false << 0 << "";
        QTest::newRow("NULL uf") << "Nulos"
                                 << "select uf from empresa"
                                 << "" << false << 0 << "";
        QTest::newRow("NULL situacao counted")
            << "Nulos"
            << "select count(*) from trabalhador where situacao is null"
            << "2" << false << 2 << "";
        // With no row Eof is true, the text is empty and the integer 0, again without error.
        QTest::newRow("empty zamdef") << "Vazia"
                                      << "select ultimo from zamdef"
                                      << "" << true << 0 << "";
        QTest::newRow("empty empresa") << "Vazia"
                                       << "select uf, razao from empresa"
                                       << "" << true << 0 << "";
        // The lowest 32-bit value still converts; one past the highest makes campoInteiro throw
        // rather than wrap.
        QTest::newRow("lowest 32-bit value")
            << padaria << "select cast(-2147483648 as bigint) from rdb$database"
            << "-2147483648" << false << std::numeric_limits<qint32>::min() << "";
        QTest::newRow("beyond 32 bits")
            << padaria << "select cast(2147483648 as bigint) from rdb$database"
            << "2147483648" << false << 0 << "'2147483648' is not a valid integer value";
    }
    void campoZero()
    {
        QFETCH(QString, base);
        QFETCH(QString, sql);
        QFETCH(QString, texto);
        QFETCH(bool, eof);
        QFETCH(qint32, inteiro);
        QFETCH(QString, erroInteiro);

        // Each row opens the database named in its base column.
        TConsultaZam consulta(registro(base)->GetstringConnection(), sql);
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.Eof(), eof);
        QCOMPARE(consulta.campoTexto(), texto);
        // When text is expected, campoTexto must return a non-null QString.
        QVERIFY(!consulta.campoTexto().isNull() || texto.isEmpty());
        QString erro;
        // -1 is left only when campoInteiro throws, and then lido is not compared.
        qint32 lido = -1;
        try {
            lido = consulta.campoInteiro();
        } catch (const EZamErro &e) {
            erro = e.mensagem();
        }
        QCOMPARE(erro, erroInteiro);
        if (erroInteiro.isEmpty())
            QCOMPARE(lido, inteiro);
        // RecordCount is 1 for the single row and 0 when there is none.
        QCOMPARE(consulta.RecordCount(), eof ? 0 : 1);
        // After Release no attachment to any database of the folder may remain.
        consulta.Release();
        QCOMPARE(emUso(), QStringList());
    }

    void semLinhas()
    {
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select registro, nome from trabalhador where registro < 0");
        QCOMPARE(falhaDoOpen(consulta), QString());
        QVERIFY(consulta.Eof());
        // Columns are described even without rows; unquoted names come back in upper case.
        QCOMPARE(consulta.FieldCount(), 2);
        QCOMPARE(consulta.FieldName(1), QStringLiteral("NOME"));
        // Fields read at Eof give empty text and 0 rather than failing, and Next at Eof leaves Eof
        // set.
        QCOMPARE(consulta.campoTexto(1), QString());
        QCOMPARE(consulta.campoInteiro(0), 0);
        QCOMPARE(consulta.RecordCount(), 0);
        consulta.Next();
        QVERIFY(consulta.Eof());
    }

    // Several rows read with Next up to Eof, whatever RecordCount fetched ahead.
    void variasLinhas_data()
    {
        QTest::addColumn<int>("contarNaLinha");
        // -1 matches no row, so RecordCount is never asked inside the loop; 14 is the index of the
        // last of the 15 rows.
        QTest::newRow("no RecordCount") << -1;
        QTest::newRow("RecordCount first") << 0;
        QTest::newRow("RecordCount midway") << 7;
        QTest::newRow("RecordCount at the last row") << 14;
    }
    void variasLinhas()
    {
        QFETCH(int, contarNaLinha);
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select registro, nome, situacao as \"Situação\" "
                              "from trabalhador order by registro");
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.FieldCount(), 3);
        QCOMPARE(consulta.FieldName(0), QStringLiteral("REGISTRO"));
        QCOMPARE(consulta.FieldName(1), QStringLiteral("NOME"));
        // A quoted alias keeps its letter case and accents.
        QCOMPARE(consulta.FieldName(2), QStringLiteral("Situação"));
        QStringList registros;
        QString situacoes;
        for (int linha = 0; !consulta.Eof(); ++linha) {
            // RecordCount must give all 15 rows wherever it is asked, and the loop must still see
            // every row afterwards.
            if (linha == contarNaLinha)
                QCOMPARE(consulta.RecordCount(), 15);
            registros << consulta.campoTexto(0);
            QCOMPARE(consulta.campoTexto(1),
                     QStringLiteral("Trabalhador ") + consulta.campoTexto(0));
            situacoes += consulta.campoTexto(2);
            consulta.Next();
        }
        QStringList esperados;
        for (int i = 1; i <= 15; ++i)
            esperados << QString::number(i);
        QCOMPARE(registros, esperados);
        // 12 workers with situacao '1' come first, then 3 with '2', in registro order.
        QCOMPARE(situacoes, QStringLiteral("111111111111222"));
        QCOMPARE(consulta.RecordCount(), 15);
        QVERIFY(consulta.Eof());
    }

    void indiceForaDosCampos()
    {
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select count(*) from trabalhador");
        QCOMPARE(falhaDoOpen(consulta), QString());
        // The result has a single column, so -1 and 1 are the indices just outside it; the message
        // names the index.
        for (int i : {-1, 1}) {
            QString erro;
            try {
                consulta.campoTexto(i);
            } catch (const EZamErro &e) {
                erro = e.mensagem();
            }
            QCOMPARE(erro, QStringLiteral("List index out of bounds (%1)").arg(i));
        }
    }

    // A text read keeps no room beyond its characters: a large result holds hundreds of
    // thousands of them, and the decoder asks for room for twice as many.
    void textoSemSobra()
    {
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select cast(rpad('', 300, 'ação ') as varchar(300)), razao "
                              "from empresa");
        QCOMPARE(falhaDoOpen(consulta), QString());
        const QString longo = consulta.campoTexto(0);
        QCOMPARE(longo.size(), 300);
        QVERIFY(longo.startsWith(QStringLiteral("ação ação ")));
        // Capacity must stay within 16 characters of the size, for the 300-character value and for
        // razao alike; on failure the message shows the capacity found.
        QVERIFY2(longo.capacity() < longo.size() + 16,
                 qPrintable(QString::number(longo.capacity())));
        const QString razao = consulta.campoTexto(1);
        QCOMPARE(razao, razaoPadaria);
        QVERIFY2(razao.capacity() < razao.size() + 16,
                 qPrintable(QString::number(razao.capacity())));
        consulta.Release();
    }

    // Text goes both ways as Windows-1252: in the SQL text and in the values.
    void textoWindows1252()
    {
        TConsultaZam valor(registro(padaria)->GetstringConnection(),
                           "select razao, octet_length(razao) from empresa");
        QCOMPARE(falhaDoOpen(valor), QString());
        QCOMPARE(valor.campoTexto(0), razaoPadaria);
        // One byte per character: stored as Windows-1252, not as UTF-8.
        QCOMPARE(valor.campoInteiro(1), razaoPadaria.size());
        valor.Release();

        // The literal's accented characters, dash and euro sign must be converted the same way as
        // the stored value for the one row to match.
        TConsultaZam filtro(registro(padaria)->GetstringConnection(),
                            QStringLiteral("select count(*) from empresa where razao = '") +
                                razaoPadaria + u'\'');
        QCOMPARE(falhaDoOpen(filtro), QString());
        QCOMPARE(filtro.campoInteiro(), 1);
        filtro.Release();

        // A character that Windows-1252 lacks cannot reach the server unchanged.
        TConsultaZam fora(registro(padaria)->GetstringConnection(),
                          u"select count(*) from empresa where razao = 'Ł'"_qs);
        QCOMPARE(falhaDoOpen(fora),
                 QStringLiteral("O texto SQL tem caracteres que não existem em Windows-1252."));
        // The refusal comes before anything runs, so the query is left inactive.
        QVERIFY(!fora.Active());
    }

    // Every value comes as the server's text, with its original type kept beside it.
    void tiposComoTexto_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<TTipoCampoZam>("tipo");
        QTest::addColumn<int>("escala");

        QTest::newRow("integer") << "cast(-7 as integer)"
                                 << "-7" << TTipoCampoZam::Inteiro << 0;
        QTest::newRow("bigint") << "cast(9223372036854775807 as bigint)"
                                << "9223372036854775807" << TTipoCampoZam::Inteiro << 0;
        // escala is minus the number of decimal places: numeric(15,2) gives -2, and the text keeps
        // both places, as in "3.40".
        QTest::newRow("numeric(15,2)") << "cast(1234567890123.4 as numeric(15,2))"
                                       << "1234567890123.40" << TTipoCampoZam::Numerico << -2;
        QTest::newRow("numeric(4,1) negative") << "cast(-0.5 as numeric(4,1))"
                                               << "-0.5" << TTipoCampoZam::Numerico << -1;
        QTest::newRow("date") << "date '2024-01-31'"
                              << "2024-01-31" << TTipoCampoZam::Data << 0;
        QTest::newRow("time") << "time '13:45:06.7891'"
                              << "13:45:06.7891" << TTipoCampoZam::Hora << 0;
        // A timestamp comes as day, month abbreviation and year with four fractional digits,
        // unlike the date and time rows.
        QTest::newRow("timestamp") << "timestamp '2024-01-31 13:45:06.789'"
                                   << "31-JAN-2024 13:45:06.7890" << TTipoCampoZam::DataHora << 0;
        // A double is shown with 16 decimals.
        QTest::newRow("double") << "cast(0.25 as double precision)"
                                << "0.2500000000000000" << TTipoCampoZam::Flutuante << 0;
        QTest::newRow("boolean") << "(1 = 1)"
                                 << "TRUE" << TTipoCampoZam::Booleano << 0;
        QTest::newRow("text blob") << "cast('Ação longa' as blob sub_type text)"
                                   << "Ação longa" << TTipoCampoZam::Blob << 0;
        // CHAR keeps its padding blanks up to its length.
        QTest::newRow("char keeps its blanks") << "cast('ab' as char(4))"
                                               << "ab  " << TTipoCampoZam::Texto << 0;
    }
    void tiposComoTexto()
    {
        QFETCH(QString, expressao);
        QFETCH(QString, texto);
        QFETCH(TTipoCampoZam, tipo);
        QFETCH(int, escala);
        // The alias and rdb$database's single row give one field in one row.
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              QStringLiteral("select ") + expressao +
                                  QStringLiteral(" as valor from rdb$database"));
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.campoTexto(), texto);
        QCOMPARE(consulta.campo(0).tipo, tipo);
        QCOMPARE(consulta.campo(0).escala, escala);
    }

    // Open fails with the library's or the server's own words, at once, and leaves nothing
    // open.
    void falhas_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");

        // portaSemServidor gives 0 when it found no free port, which would make the first row
        // meaningless.
        const quint16 livre = portaSemServidor();
        QVERIFY(livre != 0);
        TZamDadosItemPtr semServidor = FPasta.registro(padaria);
        // Setporta points this registration at the port with no server, and the message then names
        // host and port.
        semServidor->Setporta(livre);
        QTest::newRow("no server on the port")
            << semServidor->GetstringConnection() << "select 1 from rdb$database"
            << QStringLiteral("Unable to complete network request to host \"localhost\".\n"
                              "Failed to establish a connection.\nServidor localhost, porta %1.")
                   .arg(livre);
        // The library would take the port modulo 65536 and reach another server: 97879 is
        // 32343, and the number of the test server's port plus 65536 would reach it.
        const QString naPorta = FPasta.arquivo(padaria);
        // The port is refused before any connection is tried, as are 0 and -1 below.
        const quint32 alemDoLimite = quint32(TServidorFirebirdTeste::instancia().porta()) + 65536;
        QTest::newRow("port above 65535")
            << QStringLiteral("localhost/%1:%2").arg(alemDoLimite).arg(naPorta)
            << "select 1 from rdb$database"
            << QStringLiteral("Porta inválida: %1").arg(alemDoLimite);
        QTest::newRow("port 0") << QStringLiteral("localhost/0:%1").arg(naPorta)
                                << "select 1 from rdb$database"
                                << "Porta inválida: 0";
        QTest::newRow("negative port")
            << QStringLiteral("localhost/-1:%1").arg(naPorta) << "select 1 from rdb$database"
            << "Porta inválida: -1";
        // Everything after a NUL would never reach the server.
        QTest::newRow("NUL in the text")
            << registro(padaria)->GetstringConnection()
            << QStringLiteral("select 1 from rdb$database\nwhere 1 = 0").replace(u'\n', QChar(0))
            << "O texto não foi executado em nenhuma base: ele tem o caractere de controle U+0000 "
               "na posição 27 (linha 1, coluna 27). Retire-o e execute de novo.";
        QTest::newRow("control character on the second line")
            << registro(padaria)->GetstringConnection()
            << QStringLiteral("select 1\r\nfrom\trdb$database \x1b[0m")
            << "O texto não foi executado em nenhuma base: ele tem o caractere de controle U+001b "
               "na posição 29 (linha 2, coluna 19). Retire-o e execute de novo.";
        // The path the missing database's registration points to, which the server's message
        // quotes.
        const QString ausente = FPasta.arquivo(QStringLiteral("Não existe"));
        QTest::newRow("wrong path") << registro(QStringLiteral("Não existe"))->GetstringConnection()
                                    << "select 1 from rdb$database"
                                    << "I/O error during \"open\" operation for file \"" + ausente +
                                           "\"\nError while trying to open file\n"
                                           "No such file or directory";
        // Missing table and bad syntax fail after attaching, with the server's message lines
        // joined by line breaks.
        QTest::newRow("missing table")
            << registro(QStringLiteral("Sem zamdef"))->GetstringConnection()
            << "select ultimo from zamdef"
            << "Dynamic SQL Error\nSQL error code = -204\nTable unknown\nZAMDEF\n"
               "At line 1, column 20";
        QTest::newRow("invalid statement")
            << registro(padaria)->GetstringConnection() << "selec ultimo from zamdef"
            << "Dynamic SQL Error\nSQL error code = -104\nToken unknown - line 1, column 1\nselec";
    }
    void falhas()
    {
        QFETCH(QString, banco);
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        TConsultaZam consulta(banco, sql);
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(falhaDoOpen(consulta), mensagem);
        // Every failure here must come within 3 seconds; servers that never answer are in
        // servidorMudo.
        QVERIFY2(relogio.elapsed() < 3000, qPrintable(QString::number(relogio.elapsed())));
        // A failed Open leaves an inactive query with no fields, Eof set and no attachment, and
        // Release may be called twice.
        QVERIFY(!consulta.Active());
        QVERIFY(consulta.Eof());
        QCOMPARE(consulta.FieldCount(), 0);
        QCOMPARE(emUso(), QStringList());
        consulta.Release();
        consulta.Release();
    }

    // Only a query that reads runs: what would write (a row, a sequence, another session) is
    // refused, by its text before anything is sent or by the server's classification, and
    // nothing changes, neither the rows, nor the sequence, nor the uncommitted work of another
    // session.
    void somenteLeitura_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");
        // For statements the server classifies as other than a SELECT, the message quotes the
        // class it named.
        const auto servidor = [](const QString &comando) {
            return QStringLiteral("Só consultas (SELECT) podem ser executadas; o servidor "
                                  "classificou o texto como %1.")
                .arg(comando);
        };
        const QString texto = QStringLiteral("O texto não foi executado em nenhuma base: ");
        const QString genId = texto + "GEN_ID com passo diferente de 0 altera o gerador. Para "
                                      "só ler o valor, use GEN_ID(gerador, 0).";
        QTest::newRow("delete") << "delete from trabalhador" << servidor("DELETE");
        QTest::newRow("update") << "update trabalhador set situacao = '9'" << servidor("UPDATE");
        QTest::newRow("insert") << "insert into trabalhador (registro) values (99)"
                                << servidor("INSERT");
        QTest::newRow("ddl") << "drop table zamdef"
                             << servidor("comando de definição de dados (DDL)");
        QTest::newRow("set generator") << "set generator g to 5" << servidor("SET GENERATOR");
        QTest::newRow("transaction") << "commit" << servidor("controle de transação");
        QTest::newRow("monitoring delete")
            << "delete from mon$attachments where mon$attachment_id <> current_connection"
            << servidor("DELETE");
        // Rows built from texto are refused from the SQL text alone, so the message says nothing
        // ran in any database.
        QTest::newRow("with lock")
            << "select registro from trabalhador with lock"
            << texto + "WITH LOCK bloqueia registros em uso por outras sessões. Só consultas que "
                       "apenas leem são permitidas.";
        // Any step other than 0 counts as advancing the generator, whatever the letter case,
        // spacing or place in the query.
        QTest::newRow("gen_id step 1") << "select gen_id(g, 1) from rdb$database" << genId;
        QTest::newRow("gen_id negative step")
            << "select GEN_ID ( g , -50 ) from rdb$database" << genId;
        QTest::newRow("gen_id in a where")
            << "select 1 from rdb$database where gen_id(g, 1000) > 0" << genId;
        QTest::newRow("next value for")
            << "select next value for g from rdb$database"
            << texto + "NEXT VALUE FOR avança o gerador em cada base. Para só ler o valor, use "
                       "GEN_ID(gerador, 0).";
        QTest::newRow("execute block")
            << "execute block returns (x bigint) as begin x = 1; suspend; end"
            << texto + "EXECUTE BLOCK pode alterar dados. Só consultas (SELECT) são permitidas.";
        // A second statement after ';' is refused even when the first only reads.
        QTest::newRow("two statements")
            << "select 1 from rdb$database; delete from trabalhador"
            << texto + "ele tem mais de um comando. Execute uma consulta por vez.";
    }
    void somenteLeitura()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        const QString arquivo = FPasta.arquivo(padaria);
        // The other session holds an uncommitted insert while the refused statement is tried, so a
        // statement that ended or touched that work would show below.
        TSessaoPendente outra(arquivo, QStringLiteral("insert into trabalhador (registro, nome) "
                                                      "values (500, 'de outra sessão')"));
        QCOMPARE(outra.erro(), QString());
        // Counts workers plus 1000 per zamdef row: the other session should see 15 plus its own
        // row, plus 1000 × 1, giving 1016.
        const QString conferir = QStringLiteral(
            "select count(*) + 1000 * (select count(*) from zamdef) from trabalhador");
        {
            // The braces end the refused query before the check opens.
            TConsultaZam escrita(registro(padaria)->GetstringConnection(), sql);
            QCOMPARE(falhaDoOpen(escrita), mensagem);
        }
        // This session must still see 15 workers, 12 of them active, one zamdef row and the
        // sequence at 100; the other session's uncommitted row is not counted.
        TConsultaZam conferencia(registro(padaria)->GetstringConnection(),
                                 "select count(*), sum(iif(situacao = '1', 1, 0)), "
                                 "(select count(*) from zamdef), gen_id(g, 0) from trabalhador");
        QCOMPARE(falhaDoOpen(conferencia), QString());
        QCOMPARE(conferencia.campoInteiro(0), 15);
        QCOMPARE(conferencia.campoInteiro(1), 12);
        QCOMPARE(conferencia.campoInteiro(2), 1);
        QCOMPARE(conferencia.campoInteiro(3), 100);
        // The other session is still attached and still sees its own row.
        QString erro;
        QCOMPARE(outra.contar(conferir, &erro), 1016);
        QCOMPARE(erro, QString());
    }

    // A query that calls a routine or a view that writes is refused in that database, the
    // routine named with the chain that leads to it, and nothing changes: not the sequence,
    // not the rows, not another session. What only reads still runs.
    void rotinas_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");
        // The message names the routine through the chain of views and procedures that reaches it,
        // and the reason found in its text.
        const auto recusa = [](const QString &cadeia, const QString &motivo) {
            return QStringLiteral("A consulta usa %1: pode alterar dados (%2). O texto não foi "
                                  "executado nesta base.")
                .arg(cadeia, motivo);
        };
        const QString genId = QStringLiteral("GEN_ID com passo diferente de 0");
        QTest::newRow("selectable procedure")
            << "select v from p_gen" << recusa("o procedimento P_GEN", genId);
        QTest::newRow("function") << "select f_gen() from rdb$database"
                                  << recusa("a função F_GEN", "NEXT VALUE FOR");
        QTest::newRow("view over a procedure")
            << "select v from v_gen" << recusa("a view V_GEN, que usa o procedimento P_GEN", genId);
        QTest::newRow("execute statement on external")
            << "select v from p_ext" << recusa("o procedimento P_EXT", "EXECUTE STATEMENT");
        QTest::newRow("monitoring delete")
            << "select n from p_mon" << recusa("o procedimento P_MON", "DELETE");
        QTest::newRow("autonomous transaction")
            << "select n from p_auto" << recusa("o procedimento P_AUTO", "AUTONOMOUS TRANSACTION");
        // Each step of the chain is named, from the view in the query down to the procedure that
        // writes.
        QTest::newRow("three levels")
            << "select v from v_nivel3"
            << recusa("a view V_NIVEL3, que usa o procedimento P_NIVEL2, que usa o procedimento "
                      "P_GEN",
                      genId);
        // Quoted names are matched against the catalogue as written.
        QTest::newRow("quoted name, lower case")
            << "select \"V\" from \"P_GEN\"" << recusa("o procedimento P_GEN", genId);
        QTest::newRow("quoted function")
            << "select \"F_GEN\"() from rdb$database" << recusa("a função F_GEN", "NEXT VALUE FOR");
        QTest::newRow("function in a where, with an alias")
            << "select t.registro from trabalhador t where t.registro < f_gen()"
            << recusa("a função F_GEN", "NEXT VALUE FOR");
        // An empty message means Open must succeed: p_le's write words sit in a comment and a
        // literal.
        QTest::newRow("procedure that reads") << "select n, t from p_le" << QString();
        QTest::newRow("function that reads") << "select f_le() from rdb$database" << QString();
        QTest::newRow("view that reads") << "select n from v_le" << QString();
        // A routine's name inside a literal is not a call.
        QTest::newRow("name only in a literal") << "select 'p_gen' from rdb$database" << QString();
    }
    void rotinas()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        const QString arquivo = FPasta.arquivo(rotinasBase);
        // An uncommitted row in registro_uso, left pending by another session while the query is
        // tried.
        TSessaoPendente outra(arquivo, QStringLiteral("insert into registro_uso values (7)"));
        QCOMPARE(outra.erro(), QString());
        {
            TConsultaZam consulta(registro(rotinasBase)->GetstringConnection(), sql);
            QCOMPARE(falhaDoOpen(consulta), mensagem);
        }
        TConsultaZam conferencia(registro(rotinasBase)->GetstringConnection(),
                                 "select gen_id(g, 0), (select count(*) from registro_uso), "
                                 "(select count(*) from trabalhador) from rdb$database");
        QCOMPARE(falhaDoOpen(conferencia), QString());
        // 100, 0 and 5: the sequence unmoved, no registro_uso row visible to this session, and the
        // 5 workers of Rotinas.
        QCOMPARE(conferencia.campoInteiro(0), 100);
        QCOMPARE(conferencia.campoInteiro(1), 0);
        QCOMPARE(conferencia.campoInteiro(2), 5);
        QString erro;
        // The other session still sees its one uncommitted row.
        QCOMPARE(outra.contar(QStringLiteral("select count(*) from registro_uso"), &erro), 1);
        QCOMPARE(erro, QString());
    }

    // The catalogue is read only when the plan or the text can involve a routine or a view: a
    // query over tables alone costs nothing more.
    void podeUsarRotina_data()
    {
        QTest::addColumn<QString>("plano");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("pode");
        // A plan that reads only table T, shared by rows where the text alone decides.
        const QString tabela = QStringLiteral("Select Expression\n    -> Aggregate\n"
                                              "        -> Table \"T\" Full Scan");
        // The plan shows only tables and the text calls only count and max, so false: no catalogue
        // read is needed.
        QTest::newRow("tables only") << tabela << "select count(*), max(x) from t" << false;
        QTest::newRow("table with an alias")
            << "Select Expression\n    -> Table \"T\" as \"A\" Full Scan"
            << "select max(a.x) from t a where a.y in (1, 2)" << false;
        // LPAD is not reserved: a stored function of that name would be called instead.
        QTest::newRow("a function that is not reserved")
            << tabela << "select lpad(x, 5) from t" << true;
        QTest::newRow("procedure") << "Select Expression\n    -> Procedure \"P\" Scan"
                                   << "select v from p" << true;
        // The alias "V T", with a space, is taken as a table read through a view.
        QTest::newRow("view") << "Select Expression\n    -> Table \"T\" as \"V T\" Full Scan"
                              << "select u from v" << true;
        // Any call of a name that is not reserved counts, quoted or not.
        QTest::newRow("a call of a stored function") << tabela << "select f_x(1) from t" << true;
        QTest::newRow("a call in quotes") << tabela << "select \"f\"() from t" << true;
        QTest::newRow("a word in a literal") << tabela << "select 'f_x(1)' from t" << false;
    }
    void podeUsarRotina()
    {
        QFETCH(QString, plano);
        QFETCH(QString, sql);
        // QTEST compares the result with the pode column.
        QTEST(::podeUsarRotina(plano, sql), "pode");
    }

    // Trusted, the routine runs as the user asked.
    void confiarNasRotinas()
    {
        // A folder of its own, so the sequence this procedure advances is not the g of padaria or
        // Rotinas.
        TPastaDadosTeste pasta;
        TBaseTeste base = TBaseTeste::comTrabalhadores(QStringLiteral("Confiada"), 1);
        base.comandos = {QStringLiteral("create sequence g"),
                         QStringLiteral("create procedure p_gen returns (v bigint) as begin "
                                        "v = gen_id(g, 1); suspend; end")};
        QCOMPARE(pasta.criarBase(base), QString());
        TConsultaZam consulta(pasta.registro(base.nome)->GetstringConnection(),
                              QStringLiteral("select v from p_gen"));
        // Set before Open; the procedure that would be refused then runs and advances the fresh
        // sequence, returning 1.
        consulta.confiarNasRotinas(true);
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.campoInteiro(0), 1);
    }

    // What only reads runs, however it is written: gen_id with step 0, WITH, the words that
    // are refused inside comments and literals, a trailing semicolon.
    void consultasPermitidas_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("valor");
        // Step 0 only reads g, still 100.
        QTest::newRow("gen_id step 0") << "select gen_id(g, 0) from rdb$database"
                                       << "100";
        QTest::newRow("with") << "with t as (select count(*) as n from trabalhador) "
                                 "select n from t"
                              << "15";
        // The refused words inside a literal, a block comment and a line comment do not count, and
        // the literal comes back as the value.
        QTest::newRow("words in literals and comments")
            << "select 'next value for g; gen_id(g, 1)' /* execute block */ from rdb$database "
               "-- gen_id(g, 5)"
            << "next value for g; gen_id(g, 1)";
        // q'{...}' is a literal whose text runs between the braces.
        QTest::newRow("q-string") << "select q'{gen_id(g, 1)}' from rdb$database"
                                  << "gen_id(g, 1)";
        // A single trailing ';' with a line break is not a second statement.
        QTest::newRow("trailing semicolon") << "select count(*) from trabalhador;\n"
                                            << "15";
    }
    void consultasPermitidas()
    {
        QFETCH(QString, sql);
        QFETCH(QString, valor);
        TConsultaZam consulta(registro(padaria)->GetstringConnection(), sql);
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.campoTexto(0), valor);
    }

    // A text BLOB is read whole whatever its size; a binary one says what it holds.
    void blobs()
    {
        // "Relatório " has 10 characters: 30000 padded characters are 3000 copies and 10000 more
        // are 1000, so with '!' the total is 4000 copies plus '!', 40001 characters.
        const QString texto = QStringLiteral("Relatório ").repeated(4000) + u'!';
        QCOMPARE(texto.size(), 40001);
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select cast(lpad('', 30000, 'Relatório ') as blob sub_type text "
                              "character set WIN1252) || lpad('', 10000, 'Relatório ') || '!', "
                              "cast(lpad('', 300, 'x') as blob sub_type binary), "
                              "cast(null as blob sub_type text) from rdb$database");
        QCOMPARE(falhaDoOpen(consulta), QString());
        // The concatenation keeps the BLOB type, so all 40001 characters come through the BLOB
        // path.
        QCOMPARE(consulta.campo(0).tipo, TTipoCampoZam::Blob);
        QCOMPARE(consulta.campoTexto(0), texto);
        // A binary BLOB gives its size, not its bytes.
        QCOMPARE(consulta.campoTexto(1), QStringLiteral("(binário, 300 bytes)"));
        // A NULL BLOB is reported by campoNulo and reads as empty text.
        QVERIFY(consulta.campoNulo(2));
        QCOMPARE(consulta.campoTexto(2), QString());
    }

    // A server that never answers holds a worker for at most the connect timeout. Here one
    // accepts the connection and never speaks; the other never completes it (its queue is
    // full, so the kernel drops the packets, as for a host that has gone away).
    void servidorMudo_data()
    {
        QTest::addColumn<bool>("filaCheia");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("accepts, never answers")
            << false << "connection rejected by remote interface";
        QTest::newRow("never accepts")
            << true
            << "Unable to complete network request to host \"127.0.0.1\".\n"
               "Failed to establish a connection.\nNo answer within 10 seconds.\n"
               "Servidor 127.0.0.1, porta %1.";
    }
    void servidorMudo()
    {
        QFETCH(bool, filaCheia);
        QFETCH(QString, mensagem);
        // No event loop runs while Open waits, so the server never accepts anything itself.
        QTcpServer mudo;
        // With backlog 0, ocupante takes the queue and the probe after it must fail to connect,
        // proving the queue full. With 8, the connection completes and nobody ever serves it.
        mudo.setListenBacklogSize(filaCheia ? 0 : 8);
        QVERIFY(mudo.listen(QHostAddress::LocalHost, 0));
        // Only the second message holds %1, filled with the port chosen at listen.
        if (mensagem.contains(u"%1"))
            mensagem = mensagem.arg(mudo.serverPort());
        QTcpSocket ocupante;
        if (filaCheia) {
            ocupante.connectToHost(QHostAddress::LocalHost, mudo.serverPort());
            QVERIFY(ocupante.waitForConnected(2000));
            QTcpSocket sonda;
            sonda.connectToHost(QHostAddress::LocalHost, mudo.serverPort());
            QVERIFY2(!sonda.waitForConnected(1000), "the queue of the silent server is not full");
        }
        // The database path is never reached, since the silent server never gets that far.
        TConsultaZam consulta(
            QStringLiteral("127.0.0.1/%1:/srv/zam/ZAM.FDB").arg(mudo.serverPort()),
            QStringLiteral("select 1 from rdb$database"));
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(falhaDoOpen(consulta), mensagem);
        const qint64 decorrido = relogio.elapsed();
        // Both rows must end after roughly the 10-second connect timeout, between 9 and 15
        // seconds.
        QVERIFY2(decorrido < 15000, qPrintable(QString::number(decorrido)));
        // It did wait: the failure is the timeout, not a refusal.
        QVERIFY2(decorrido >= 9000, qPrintable(QString::number(decorrido)));
    }

    // A job opens one connection per database, all at the same time.
    void sessentaAoMesmoTempo()
    {
        constexpr int bases = 60;
        TPastaDadosTeste pasta;
        std::vector<TBaseTeste> conteudo;
        // Client i gets i active workers and i % 7 others, so each result is told apart by its
        // count.
        for (int i = 0; i < bases; ++i)
            conteudo.push_back(
                TBaseTeste::comTrabalhadores(QStringLiteral("Cliente %1").arg(i), i, i % 7));
        QElapsedTimer relogio;
        relogio.start();
        QCOMPARE(pasta.criarBases(conteudo), QString());
        qInfo("%d databases made in %lld ms", bases, relogio.elapsed());

        std::vector<TZamDadosItemPtr> registros;
        for (const TBaseTeste &base : conteudo)
            registros.push_back(pasta.registro(base.nome));
        std::vector<qint32> ativos(bases, -1);
        std::vector<QString> versoes(bases);
        std::vector<QString> erros(bases);
        // Each thread builds its query before the latch, so all 60 Open calls start together once
        // the last thread arrives.
        std::latch largada(bases);
        std::vector<std::thread> threads;
        relogio.restart();
        for (int i = 0; i < bases; ++i) {
            // Each thread writes only its own index of ativos, versoes and erros, so no lock is
            // needed; join makes the writes visible before the checks.
            threads.emplace_back([&, i] {
                TConsultaZam consulta(registros[size_t(i)]->GetstringConnection(),
                                      "select count(*), (select max(ultimo) from zamdef) "
                                      "from trabalhador where situacao = '1'");
                largada.arrive_and_wait();
                try {
                    consulta.Open();
                    ativos[size_t(i)] = consulta.campoInteiro(0);
                    versoes[size_t(i)] = consulta.campoTexto(1);
                } catch (const EZamErro &erro) {
                    erros[size_t(i)] = erro.mensagem();
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        qInfo("%d simultaneous queries in %lld ms", bases, relogio.elapsed());
        for (int i = 0; i < bases; ++i) {
            QCOMPARE(erros[size_t(i)], QString());
            QCOMPARE(ativos[size_t(i)], i);
            // The same version is expected in every one of the 60 databases.
            QCOMPARE(versoes[size_t(i)], QStringLiteral("7.4.2"));
        }
        // All 60 attachments must be gone once the threads end and their queries are destroyed.
        QCOMPARE(TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento()),
                 QStringList());
    }

    // What the server sees: an open query holds its attachment; Release, the destructor and
    // a failed Open give it back.
    void conexaoDevolvida()
    {
        TServidorFirebirdTeste &servidor = TServidorFirebirdTeste::instancia();
        // The canonical path is what is matched against the server's list of databases in use.
        const QString arquivo = QFileInfo(FPasta.arquivo(padaria)).canonicalFilePath();
        QString erro;
        {
            TConsultaZam aberta(registro(padaria)->GetstringConnection(),
                                "select registro from trabalhador");
            QCOMPARE(falhaDoOpen(aberta), QString());
            QVERIFY(aberta.Active());
            QVERIFY(servidor.bancosEmUso(&erro).contains(arquivo));
            QCOMPARE(erro, QString());
            // At least one, since other attachments may also be open at the server.
            QVERIFY(servidor.conexoesAbertas(&erro) >= 1);
            aberta.Release();
            QVERIFY(!aberta.Active());
            QCOMPARE(emUso(), QStringList());
            // A second Release on a released query is allowed.
            aberta.Release();
        }
        {
            // Never released: the destructor must give the attachment back, as checked after the
            // block.
            TConsultaZam esquecida(registro(padaria)->GetstringConnection(),
                                   "select registro from trabalhador");
            QCOMPARE(falhaDoOpen(esquecida), QString());
            QVERIFY(servidor.bancosEmUso().contains(arquivo));
        }
        QCOMPARE(emUso(), QStringList());

        // Failures after the attachment was made, many times over.
        for (int i = 0; i < 20; ++i) {
            // Both fail after attaching, one on a missing table and one on a DELETE the server
            // classifies, twenty times each; none may leave an attachment.
            TConsultaZam tabela(registro(QStringLiteral("Sem zamdef"))->GetstringConnection(),
                                "select * from zamdef");
            QVERIFY(!falhaDoOpen(tabela).isEmpty());
            TConsultaZam escrita(registro(padaria)->GetstringConnection(), "delete from zamdef");
            QVERIFY(!falhaDoOpen(escrita).isEmpty());
            escrita.Release();
        }
        QCOMPARE(emUso(), QStringList());
    }

    // Open a second time while open is refused; after Release the query opens afresh.
    void reabrir()
    {
        TConsultaZam consulta(registro(padaria)->GetstringConnection(),
                              "select count(*) from trabalhador");
        QCOMPARE(falhaDoOpen(consulta), QString());
        // The second Open fails but leaves the first result readable; after Release a new Open
        // runs the query again.
        QCOMPARE(falhaDoOpen(consulta),
                 QStringLiteral("Cannot perform this operation on an open dataset"));
        QCOMPARE(consulta.campoInteiro(), 15);
        consulta.Release();
        QCOMPARE(falhaDoOpen(consulta), QString());
        QCOMPARE(consulta.campoInteiro(), 15);
    }
};

QTEST_GUILESS_MAIN(TstConexao)
#include "tst_conexao.moc"
