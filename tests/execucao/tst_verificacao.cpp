/*
 * Tests the reading of a check from its text, its writing to and reading from a folder, and the
 * exceptions each rule reports over a run. ler_data pairs each text either with
 * "name|expected|sql" from the parsed check or with the exact error message. regras_data pairs a
 * rule with the rows of each base and, for some rows, a previous run, and lists the exceptions in
 * the order excecoesDaVerificacao returns them. descrever turns those exceptions into lines that
 * QCOMPARE can match.
 */
#include "execucao/armazemExecucoes.h"
#include "execucao/verificacao.h"
#include "execucaoEscrita.h"
#include "platform/erros.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Formats each exception as "base: esperado X, encontrado Y", adding " erro message" only when
// erro is non-empty. With an empty encontrado this gives the two blanks seen in the expected
// lines, as in "encontrado  erro sem tabela".
QStringList descrever(const std::vector<TExcecaoVerificacao> &excecoes)
{
    QStringList texto;
    for (const TExcecaoVerificacao &e : excecoes)
        texto << QStringLiteral("%1: esperado %2, encontrado %3%4")
                     .arg(e.base, e.esperado, e.encontrado,
                          e.erro.isEmpty() ? QString() : QStringLiteral(" erro ") + e.erro);
    return texto;
}

} // namespace

class TstVerificacao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ler_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");

        // Accepted here: the byte-order mark, a comment line, CR LF endings, a section and key in
        // other letter case, and blanks around a value. After [sql] every line is SQL text, even
        // one holding "[sql]" or "="; the trailing line break is dropped.
        QTest::newRow("value, comments, CR LF, mark")
            << QStringLiteral("\uFEFF# versão\r\n[Verificacao]\r\n  Nome = Versão atual \r\n"
                              "regra=VALOR\r\nvalor = 7,3\r\n\r\n[sql]\r\nselect versao\r\n"
                              "-- [sql] and = are text here\r\nfrom zamdef\r\n")
            << QStringLiteral("Versão atual|valor 7,3|select versao\n-- [sql] and = are text "
                              "here\nfrom zamdef");
        QTest::newRow("reference")
            << QStringLiteral("[verificacao]\nnome=R\nregra=referencia\nreferencia=CLIENTE A\n"
                              "[sql]\nselect 1")
            << QStringLiteral("R|igual a CLIENTE A|select 1");
        QTest::newRow("no change")
            << QStringLiteral("[verificacao]\nnome=M\nregra=sem-mudanca\n[sql]\nselect 1\n\n")
            << QStringLiteral("M|igual à execução anterior|select 1");

        QTest::newRow("no '='") << QStringLiteral("[verificacao]\nnome=x\nregra\n[sql]\nselect 1")
                                << QStringLiteral(
                                       "t.verificacao, linha 3: esperava \"chave = valor\".");
        QTest::newRow("unknown key")
            << QStringLiteral("[verificacao]\nnome=x\n\nvalr=1\n[sql]\nselect 1")
            << QStringLiteral("t.verificacao, linha 4: chave desconhecida \"valr\"; as chaves "
                              "são nome, regra, valor e referencia.");
        QTest::newRow("unknown rule")
            << QStringLiteral("[verificacao]\nnome=x\nregra=igual\n[sql]\nselect 1")
            << QStringLiteral("t.verificacao, linha 3: regra desconhecida \"igual\"; as regras "
                              "são sem-linhas, valor, maioria, referencia, sem-mudanca.");
        QTest::newRow("key before the section")
            << QStringLiteral("nome=x\n[verificacao]\nregra=maioria\n[sql]\nselect 1")
            << QStringLiteral("t.verificacao, linha 1: esperava a seção [verificacao].");
        QTest::newRow("unknown section")
            << QStringLiteral("[verificacao]\nnome=x\n[consulta]\nselect 1")
            << QStringLiteral("t.verificacao, linha 3: seção desconhecida [consulta]; uma "
                              "verificação tem [verificacao] e [sql].");
        // Keys are matched without regard to letter case, so NOME repeats nome.
        QTest::newRow("key twice")
            << QStringLiteral("[verificacao]\nnome=x\nregra=maioria\nNOME=y\n[sql]\nselect 1")
            << QStringLiteral("t.verificacao, linha 4: a chave nome aparece duas vezes.");
        // An SQL section holding only blanks counts as no text.
        QTest::newRow("no text")
            << QStringLiteral("[verificacao]\nnome=x\nregra=maioria\n[sql]\n  \n")
            << QStringLiteral("t.verificacao: falta o texto SQL, nas linhas depois de [sql].");
        // Checks made after the whole text is read carry no line number.
        QTest::newRow("value rule without value")
            << QStringLiteral("[verificacao]\nnome=x\nregra=valor\n[sql]\nselect 1")
            << QStringLiteral("t.verificacao: a regra valor pede a chave valor.");
        QTest::newRow("no name") << QStringLiteral("[verificacao]\nregra=maioria\n[sql]\nselect 1")
                                 << QStringLiteral("t.verificacao: falta o nome da verificação "
                                                   "(nome = ...).");
    }

    void ler()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QString lido;
        try {
            // doTexto either returns the check or throws EZamErro; both outcomes become one
            // string, so a single column holds the expectation.
            const TVerificacao v = TVerificacao::doTexto(texto, QStringLiteral("t.verificacao"));
            lido = v.nome + u'|' + v.esperado() + u'|' + v.sql;
        } catch (const EZamErro &erro) {
            lido = erro.mensagem();
        }
        QCOMPARE(lido, esperado);
    }

    // What is written reads back the same, and a file that is not UTF-8 is refused.
    void gravarELer()
    {
        QTemporaryDir dir;
        TVerificacao v;
        v.arquivo = dir.filePath("versao.verificacao");
        v.nome = QStringLiteral("Versão ≠ atual");
        v.regra = TRegraVerificacao::Valor;
        v.valor = QStringLiteral("7,3");
        v.sql = QStringLiteral("select versao\n  from zamdef -- ç");
        // gravar writes to v.arquivo, inside the temporary folder that lerTodas then reads.
        v.gravar();
        const std::vector<TVerificacao> lidas = TVerificacao::lerTodas(dir.path());
        QCOMPARE(lidas.size(), std::size_t(1));
        // Comparing texto() checks the whole written form, non-ASCII name included; the SQL is
        // compared apart because its indentation and comment must survive.
        QCOMPARE(lidas[0].texto(), v.texto());
        QCOMPARE(lidas[0].sql, v.sql);

        QFile latin(dir.filePath("latin.verificacao"));
        QVERIFY(latin.open(QIODevice::WriteOnly));
        // \xe3 is one Latin-1 byte and not valid UTF-8; with this file in the folder, lerTodas
        // throws rather than skipping it.
        latin.write("[verificacao]\nnome=vers\xe3o\nregra=maioria\n[sql]\nselect 1\n");
        latin.close();
        QVERIFY_THROWS_EXCEPTION(EZamErro, TVerificacao::lerTodas(dir.path()));
        // A folder that does not exist is refused as well.
        QVERIFY_THROWS_EXCEPTION(EZamErro, TVerificacao::lerTodas(dir.filePath("nenhuma")));
    }

    void regras_data()
    {
        QTest::addColumn<QString>("regra");
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<QStringList>("anterior");
        QTest::addColumn<QStringList>("esperado");

        // Every base's first column is 7 and B has two rows; the list serves as both run and
        // previous run in "unchanged, holds".
        const QStringList semFalha{"A=7,x", "B=7,y|7,z", "C=7,x"};
        QTest::newRow("no rows, holds")
            << "sem-linhas" << QStringList{"A=", "B="} << QStringList() << QStringList();
        // As the expected texts show, "A=" is a base with no rows, '|' separates rows and '!'
        // begins a failure, reported as its erro.
        QTest::newRow("no rows, broken")
            << "sem-linhas" << QStringList{"A=", "B=1,x|2,y", "C=!sem tabela"} << QStringList()
            << QStringList{"B: esperado sem linhas, encontrado 2 linhas",
                           "C: esperado sem linhas, encontrado  erro sem tabela"};
        QTest::newRow("value, holds") << "valor" << semFalha << QStringList() << QStringList();
        // B's rows 7, 6, NULL, 6 give "6, NULL": each differing value once. D passes, its 7
        // followed by blanks matching 7.
        QTest::newRow("value, broken")
            << "valor" << QStringList{"A=7,x", "B=7,y|6,z|~,w|6,v", "C=", "D=7  ,x"}
            << QStringList()
            << QStringList{"B: esperado valor 7, encontrado 6, NULL",
                           "C: esperado valor 7, encontrado sem linhas"};
        QTest::newRow("majority, holds") << "maioria" << QStringList{"A=7,x", "B=7,x", "C=7,x"}
                                         << QStringList() << QStringList();
        // Three of four bases agree, so A's result is the majority; B's extra row is counted and
        // D's failure reported.
        QTest::newRow("majority, broken")
            << "maioria" << QStringList{"A=7,x", "B=7,x|8,y", "C=7,x", "D=!Cancelado"}
            << QStringList()
            << QStringList{"B: esperado igual à maioria, encontrado 1 linha a mais",
                           "D: esperado igual à maioria, encontrado  erro Cancelado"};
        // B, the reference, is not reported against itself; A and C each lack its second row.
        QTest::newRow("reference, broken")
            << "referencia" << QStringList{"A=7,x", "B=7,x|8,y", "C=7,x"} << QStringList()
            << QStringList{"A: esperado igual a B, encontrado 1 linha a menos",
                           "C: esperado igual a B, encontrado 1 linha a menos"};
        QTest::newRow("reference failed")
            << "referencia" << QStringList{"A=7,x", "B=!sem tabela"} << QStringList()
            << QStringList{"B: esperado igual a B, encontrado  erro a base de referência "
                           "falhou: sem tabela"};
        QTest::newRow("reference not in the run")
            << "referencia" << QStringList{"A=7,x"} << QStringList()
            << QStringList{"B: esperado igual a B, encontrado  erro a base de referência não "
                           "está entre as bases da execução"};
        // With no previous run only failures are reported, as for B.
        QTest::newRow("unchanged, first run")
            << "sem-mudanca" << QStringList{"A=7,x", "B=!x"} << QStringList()
            << QStringList{"B: esperado igual à execução anterior, encontrado  erro x"};
        QTest::newRow("unchanged, holds") << "sem-mudanca" << semFalha << semFalha << QStringList();
        // Bases of this run come first in the expected order, then C, which was only in the
        // previous run.
        QTest::newRow("unchanged, broken")
            << "sem-mudanca" << QStringList{"A=7,x", "B=8,y", "D=7,x", "E=!caiu"}
            << QStringList{"A=7,x", "B=7,y", "C=7,x", "E=7,x"}
            << QStringList{"B: esperado igual à execução anterior, encontrado mudou: 1 linha a "
                           "mais, 1 a menos",
                           "D: esperado igual à execução anterior, encontrado nova",
                           "E: esperado igual à execução anterior, encontrado passou a falhar "
                           "erro caiu",
                           "C: esperado igual à execução anterior, encontrado saiu"};
    }

    void regras()
    {
        QFETCH(QString, regra);
        QFETCH(QStringList, bases);
        QFETCH(QStringList, anterior);
        QFETCH(QStringList, esperado);
        // The text sets valor and referencia for every rule, so those keys are accepted even where
        // the rule ignores them.
        const TVerificacao v = TVerificacao::doTexto(
            QStringLiteral("[verificacao]\nnome=v\nregra=%1\nvalor=7\nreferencia=B\n[sql]\n"
                           "select versao, b from zamdef")
                .arg(regra),
            QStringLiteral("v.verificacao"));
        // Built even when empty; an empty list means no previous run and is passed as nullptr
        // below.
        const TExecucao execucaoAnterior = execucaoEscrita(anterior);
        const std::vector<TExcecaoVerificacao> excecoes = excecoesDaVerificacao(
            v, execucaoEscrita(bases), anterior.isEmpty() ? nullptr : &execucaoAnterior);
        QCOMPARE(descrever(excecoes), esperado);
    }
};

QTEST_GUILESS_MAIN(TstVerificacao)
#include "tst_verificacao.moc"
