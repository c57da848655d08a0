#include "execucao/agrupamentoResultado.h"
#include "platform/textoAsc.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// A database's outcome written short: "nome:" and its rows' first values apart by '|', "~"
// for a NULL, "''" for an empty text, "()" for a row without fields; "nome!" and a failure's
// message.
TResultadoBase resultado(const QString &texto)
{
    TResultadoBase r;
    const qsizetype falha = texto.indexOf(u'!');
    const qsizetype linhas = texto.indexOf(u':');
    if (falha >= 0 && (linhas < 0 || falha < linhas)) {
        r.nome = texto.left(falha);
        r.erro = texto.mid(falha + 1);
        return r;
    }
    r.nome = texto.left(linhas);
    r.campos = {QStringLiteral("v")};
    for (const QString &valor : texto.mid(linhas + 1).split(u'|', Qt::SkipEmptyParts)) {
        if (valor == u"()")
            r.linhas.push_back({});
        else if (valor == u"~")
            r.linhas.push_back({QString()});
        else if (valor == u"''")
            r.linhas.push_back({QStringLiteral("")});
        else
            r.linhas.push_back({valor});
    }
    return r;
}

// "cabeçalho=contagem" per group, in their order; a NULL header is "~".
QStringList descrever(const TAgrupamentoResultado &grupos)
{
    QStringList texto;
    for (const int g : grupos.emOrdem()) {
        const QString &cabecalho = grupos.cabecalho(g);
        texto << (cabecalho.isNull() ? QStringLiteral("~") : cabecalho) + u'=' +
                     QString::number(grupos.contagem(g));
    }
    return texto;
}

} // namespace

class TstAgrupamentoResultado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each database's outcome filed as a run files it, in the order given.
    void agrupar_data()
    {
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("larger counts first")
            << QStringList{"b1:A|B", "b2:B", "b3:C|B"} << QStringList{"B=3", "A=1", "C=1"};
        QTest::newRow("a tie: the first to reach the count")
            << QStringList{"b1:A|B", "b2:B|A"} << QStringList{"B=2", "A=2"};
        QTest::newRow("a tie kept by the first group made")
            << QStringList{"b1:A|B|A|B"} << QStringList{"A=2", "B=2"};
        QTest::newRow("passing a count moves ahead")
            << QStringList{"b1:A|A|B|C|C"} << QStringList{"A=2", "C=2", "B=1"};
        QTest::newRow("A to Z folded, the first text heads")
            << QStringList{"b1:abc", "b2:ABC|Abc", "b3:x"} << QStringList{"abc=3", "x=1"};
        QTest::newRow("only A to Z are folded")
            << QStringList{"b1:Ação|AÇÃO|aÇÃo|ação"} << QStringList{"AÇÃO=2", "Ação=2"};
        QTest::newRow("case folded but not the length")
            << QStringList{"b1:ab|AB |ab "} << QStringList{"AB =2", "ab=1"};
        QTest::newRow("NULL and empty text are one group, NULL first")
            << QStringList{"b1:~|x", "b2:''", "b3:"} << QStringList{"~=2", "x=1"};
        QTest::newRow("NULL and empty text are one group, NULL later")
            << QStringList{"b1:''|x", "b2:~|~"} << QStringList{"=3", "x=1"};
        QTest::newRow("a row without fields files a NULL")
            << QStringList{"b1:()|~|x"} << QStringList{"~=2", "x=1"};
        QTest::newRow("a failed database files its message once")
            << QStringList{"b1!sem conexão", "b2:A|A", "b3!sem conexão"}
            << QStringList{"A=2", "sem conexão=2"};
        QTest::newRow("a message and a value of the same text are one group")
            << QStringList{"b1:Cancelado", "b2!cancelado"} << QStringList{"Cancelado=2"};
        QTest::newRow("a database without rows files nothing")
            << QStringList{"b1:", "b2:A"} << QStringList{"A=1"};
    }
    void agrupar()
    {
        QFETCH(QStringList, bases);
        QFETCH(QStringList, esperado);

        QVERIFY(!QStringLiteral("").isNull());
        TAgrupamentoResultado grupos;
        for (const QString &base : bases) {
            TAgrupamentoResultado::paraCadaValor(resultado(base),
                                                 [&](const QString &v) { grupos.contar(v); });
        }
        QCOMPARE(descrever(grupos), esperado);
    }

    // A failure's rows, should an outcome carry any, are not filed: the message stands for
    // the database.
    void falhaSemLinhas()
    {
        TResultadoBase r = resultado(QStringLiteral("b1:A|B"));
        r.erro = QStringLiteral("tempo esgotado");
        QStringList arquivados;
        TAgrupamentoResultado::paraCadaValor(r, [&](const QString &v) { arquivados << v; });
        QCOMPARE(arquivados, QStringList{"tempo esgotado"});
    }

    // Groups that stand somewhere already keep the order they were put in, whatever their
    // counts, until counting moves them; of equal headers the last one put is found.
    void incluir()
    {
        TAgrupamentoResultado grupos;
        QCOMPARE(grupos.incluir(QStringLiteral("A"), 5), 0);
        QCOMPARE(grupos.incluir(QStringLiteral("b"), 2), 1);
        QCOMPARE(grupos.incluir(QStringLiteral("B"), 2), 2);
        QCOMPARE(grupos.incluir(QStringLiteral("c"), 2), 3);
        QCOMPARE(descrever(grupos), (QStringList{"A=5", "b=2", "B=2", "c=2"}));
        QCOMPARE(grupos.contar(QStringLiteral("b")), 2);
        QCOMPARE(grupos.contar(QStringLiteral("C")), 3);
        QCOMPARE(descrever(grupos), (QStringList{"A=5", "B=3", "c=3", "b=2"}));
        grupos.fixarOrdem({0, 3, 1, 2});
        QCOMPARE(descrever(grupos), (QStringList{"A=5", "c=3", "B=3", "b=2"}));
    }

    // Many groups, so that the table grows many times, with the case of the letters changed
    // at random: the same groups and counts as a plain map of the folded texts.
    void muitosGrupos()
    {
        QRandomGenerator aleatorio(20);
        TAgrupamentoResultado grupos;
        QHash<QString, int> contagens;
        QHash<QString, int> numeros;
        for (int i = 0; i < 200000; ++i) {
            QString valor = QStringLiteral("Valor %1 /srv/zam/ZAM_DADOS")
                                .arg(aleatorio.bounded(1 + int(aleatorio.bounded(60000))));
            if (aleatorio.bounded(2) == 1)
                valor = maiusculasAZ(valor);
            const QString chave = minusculasAZ(valor);
            const int g = grupos.contar(valor);
            ++contagens[chave];
            const auto numero = numeros.constFind(chave);
            if (numero == numeros.cend()) {
                QCOMPARE(g, int(numeros.size()));
                numeros.insert(chave, g);
            } else {
                QCOMPARE(g, *numero);
            }
        }
        QCOMPARE(grupos.tamanho(), int(contagens.size()));
        const std::vector<int> ordem = grupos.emOrdem();
        for (std::size_t i = 0; i < ordem.size(); ++i) {
            const int g = ordem[i];
            QCOMPARE(grupos.contagem(g), contagens.value(minusculasAZ(grupos.cabecalho(g))));
            if (i > 0)
                QVERIFY(grupos.contagem(ordem[i - 1]) >= grupos.contagem(g));
        }
    }
};

QTEST_GUILESS_MAIN(TstAgrupamentoResultado)
#include "tst_agrupamentoResultado.moc"
