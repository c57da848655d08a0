#include "execucao/linhasTexto.h"

#include <QtTest>

namespace {

// Rows written short: rows apart by '|', values by ',', "~" for a NULL, "()" for a row
// without values.
std::vector<QStringList> linhasDe(const QString &texto)
{
    std::vector<QStringList> linhas;
    for (const QString &linha : texto.split(u'|', Qt::SkipEmptyParts)) {
        QStringList valores;
        if (linha != u"()") {
            for (const QString &valor : linha.split(u','))
                valores << (valor == u"~" ? QString() : valor);
        }
        linhas.push_back(valores);
    }
    return linhas;
}

TLinhasTexto guardar(const std::vector<QStringList> &linhas)
{
    TLinhasTexto guardadas;
    for (const QStringList &linha : linhas)
        guardadas.push_back(linha);
    guardadas.squeeze();
    return guardadas;
}

} // namespace

class TstLinhasTexto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void devolveCadaLinha_data();
    void devolveCadaLinha();
    void copiaNaoMudaComOriginal();
    void valoresForaDaLinha();
};

void TstLinhasTexto::devolveCadaLinha_data()
{
    QTest::addColumn<QString>("linhas");
    QTest::newRow("nenhuma") << "";
    QTest::newRow("um campo") << "a|b|~|c";
    QTest::newRow("tres campos") << "1,a,~|2,b,x|3,~,~";
    QTest::newRow("mais larga depois") << "1|2|3,x,y|4";
    QTest::newRow("mais estreita depois") << "1,a|2,b|3|4,d";
    QTest::newRow("vazias no meio") << "()|a,b|()|()|c,d|()";
    QTest::newRow("so vazias") << "()|()";
}

// Every row comes back as it went in, by index, by iteration and whole, NULLs kept apart
// from empty texts, however the widths of the rows vary.
void TstLinhasTexto::devolveCadaLinha()
{
    QFETCH(QString, linhas);
    const std::vector<QStringList> esperadas = linhasDe(linhas);
    const TLinhasTexto guardadas = guardar(esperadas);

    QCOMPARE(guardadas.size(), esperadas.size());
    QCOMPARE(guardadas.empty(), esperadas.empty());
    QCOMPARE(guardadas.listas(), esperadas);
    std::size_t i = 0;
    for (const TLinhaTexto linha : guardadas) {
        QCOMPARE(linha.lista(), esperadas[i]);
        QCOMPARE(guardadas[i].size(), esperadas[i].size());
        for (qsizetype c = 0; c < linha.size(); ++c)
            QCOMPARE(linha[c].isNull(), esperadas[i][c].isNull());
        ++i;
    }
    QCOMPARE(i, esperadas.size());
    QVERIFY(guardadas == guardar(esperadas));
}

// A copy shares its values until one side changes: the original read again, cleared or
// added to leaves the copy as it was (a run handed to another thread is such a copy).
void TstLinhasTexto::copiaNaoMudaComOriginal()
{
    TLinhasTexto original = guardar(linhasDe("1,a|2,b"));
    const TLinhasTexto copia = original;
    original.push_back({QStringLiteral("3"), QStringLiteral("c")});
    QCOMPARE(copia.listas(), linhasDe("1,a|2,b"));
    QVERIFY(copia != original);
    original.clear();
    QVERIFY(original.empty());
    original.push_back({QStringLiteral("x")});
    QCOMPARE(copia.listas(), linhasDe("1,a|2,b"));
    QCOMPARE(original.listas(), linhasDe("x"));
}

void TstLinhasTexto::valoresForaDaLinha()
{
    const TLinhasTexto linhas = guardar(linhasDe("1,a,b"));
    const TLinhaTexto linha = linhas.front();
    QVERIFY(linha.value(3).isNull());
    QVERIFY(linha.value(-1).isNull());
    QCOMPARE(linha.mid(1), QStringList({"a", "b"}));
    QCOMPARE(linha.mid(5), QStringList());
    QVERIFY(linha == TLinhaTexto(QStringList({"1", "a", "b"})));
    QVERIFY(linha != TLinhaTexto(QStringList({"1", "a"})));
}

QTEST_GUILESS_MAIN(TstLinhasTexto)
#include "tst_linhasTexto.moc"
