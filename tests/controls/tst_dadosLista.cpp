/*
 * Tests a list model (TZamListModel) against the list data it wraps (TZamListaDados), plus the
 * stored row (TZamLinhaGuardada) and the group child container (TFilhosGrupo). Most cases are
 * data-driven: each row of a `_data` slot holds a TPasso, a lambda of steps run on the model's
 * data. The test then reads back what the model exposes through mostrado and compares it with an
 * expected string. QAbstractItemModelTester, QSignalSpy and the TContagens helper watch every
 * notice the model sends while the steps run. The cases for topoAosPoucos and exporAteALinha also
 * build the model with a per-fetch top-level count, so the shown list arrives in parts.
 */
#include "controls/modeloListView.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

// The list's data and its model without a view: what the model shows after each change told
// to it one by one must be what the data holds, and what a view rebuilt from scratch would
// show.

using TPasso = std::function<void(TZamListaDados &)>;
// Registering TPasso as a metatype lets QTest::addColumn and QFETCH carry a lambda of steps in a
// data column.
Q_DECLARE_METATYPE(TPasso)

namespace {

// grupo defaults to -1, the value the flat-list cases use for rows outside any group.
TZamListItem linha(const QString &legenda, int grupo = -1, const QStringList &subItens = {})
{
    TZamListItem it;
    it.Caption = legenda;
    it.GroupID = grupo;
    it.SubItems = subItens;
    return it;
}

// All captions go in one addItems call, so they arrive as one batch and one notice. Each row's
// single cell is its caption in upper case, e.g. "caio" gets "CAIO", which the sort-column filter
// cases search.
void linhas(TZamListaDados &d, const QStringList &legendas, int grupo = -1)
{
    std::vector<TZamListItem> novas;
    for (const QString &l : legendas)
        novas.push_back(linha(l, grupo, {l.toUpper()}));
    d.addItems(std::move(novas));
}

// Groups A (id 0), B (1), C (2), shown by group, no rows yet.
void tresGrupos(TZamListaDados &d)
{
    // Each group is added with id -1, and the cases then address them as ids 0, 1 and 2 in the
    // order added.
    d.addColumn({QStringLiteral("nome"), 80, false, Qt::AlignLeft});
    d.addColumn({QStringLiteral("maiúsculas"), 80, false, Qt::AlignLeft});
    for (const char *g : {"A", "B", "C"})
        d.addGroup({-1, QString::fromLatin1(g), {}, {}, true, false});
    d.setGroupView(true);
}

// The same two columns as tresGrupos but with no groups, for the flat-list cases.
void colunas(TZamListaDados &d)
{
    d.addColumn({QStringLiteral("nome"), 80, false, Qt::AlignLeft});
    d.addColumn({QStringLiteral("maiúsculas"), 80, false, Qt::AlignLeft});
}

// What the model shows: "a,b" flat; "A[a1,a2] B[b1]" by group. The first ate top-level items
// only, when given.
QString mostrado(const QAbstractItemModel &m, int ate = -1)
{
    QStringList partes;
    // With ate at 2, only the first two top-level items are read, so a partly fetched model can be
    // compared with the start of a full one.
    for (int r = 0; r < (ate < 0 ? m.rowCount() : ate); ++r) {
        const QModelIndex i = m.index(r, 0);
        // A top-level item with no children is printed bare, which is how flat rows appear.
        if (m.rowCount(i) == 0) {
            partes << i.data().toString();
            continue;
        }
        QStringList filhos;
        for (int f = 0; f < m.rowCount(i); ++f)
            filhos << m.index(f, 0, i).data().toString();
        partes << i.data().toString() + u'[' + filhos.join(u',') + u']';
    }
    // The separator depends on whether the first top-level item has children: a space for grouped
    // output such as "A[a1,a2] B[b1]", a comma for flat output such as "a,b". An empty model joins
    // nothing.
    return partes.join(m.rowCount() > 0 && m.rowCount(m.index(0, 0)) > 0 ? u' ' : u',');
}

} // namespace

// Each `_data` slot fills a table, and QTest runs the slot of the same name once per row of it.
class TstDadosLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mostraOQueOsDadosTem_data();
    void mostraOQueOsDadosTem();
    void avisosSemReset_data();
    void avisosSemReset();
    void filtroEstreitaSoAsQuePassaram();
    void topoAosPoucos_data();
    void topoAosPoucos();
    void exporAteALinha_data();
    void exporAteALinha();
    void linhaGuardadaDevolveOQueRecebeu_data();
    void linhaGuardadaDevolveOQueRecebeu();
    void filhosDoGrupoComoUmVetor_data();
    void filhosDoGrupoComoUmVetor();
};

void TstDadosLista::mostraOQueOsDadosTem_data()
{
    QTest::addColumn<TPasso>("passos");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("linhas soltas") << TPasso([](TZamListaDados &d) {
        colunas(d);
        linhas(d, {"a", "b"});
        linhas(d, {"c"});
    }) << "a,b,c";
    // C gets its row before A, yet A is shown first: the shown order follows the group order, not
    // the order in which rows arrived.
    QTest::newRow("grupo aparece antes de outro") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"c1"}, 2);
        linhas(d, {"a1", "a2"}, 0);
    }) << "A[a1,a2] C[c1]";
    QTest::newRow("linhas no fim de um grupo do meio") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        linhas(d, {"c1"}, 2);
        linhas(d, {"b2", "b3"}, 1);
    }) << "A[a1] B[b1,b2,b3] C[c1]";
    QTest::newRow("grupos novos de uma vez no fim") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        // The batch brings B and C into view together, after A.
        d.addItems({linha("b1", 1), linha("b2", 1), linha("c1", 2)});
    }) << "A[a1] B[b1,b2] C[c1]";
    QTest::newRow("lote de vários grupos") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        // The row with group 7 has no group and is not shown, while b1 and b2 keep their batch
        // order inside B.
        d.addItems({linha("b1", 1), linha("a1", 0), linha("sem grupo", 7), linha("b2", 1)});
    }) << "A[a1] B[b1,b2]";
    QTest::newRow("grupo para o começo") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        linhas(d, {"c1"}, 2);
        d.moveGroup(2, 0);
    }) << "C[c1] A[a1] B[b1]";
    QTest::newRow("grupo para o fim") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        linhas(d, {"c1"}, 2);
        d.moveGroup(0, 2);
    }) << "B[b1] C[c1] A[a1]";
    // moveGroup(2,1) gives A C B, and moveGroup(0,2) then gives C B A. B has no rows and is
    // hidden, which leaves "C[c1] A[a1]".
    QTest::newRow("grupo passa por um vazio") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"c1"}, 2);
        d.moveGroup(2, 1);
        d.moveGroup(0, 2);
    }) << "C[c1] A[a1]";
    // The fourth group reuses id 0. After it is moved to index 0, it is the first group with that
    // id. It then shows both a1, added while A was first, and a2, and A is no longer shown.
    QTest::newRow("id repetido: vale o primeiro") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        d.addGroup({0, QStringLiteral("A outra vez"), {}, {}, true, false});
        linhas(d, {"a1"}, 0);
        d.moveGroup(3, 0);
        linhas(d, {"a2"}, 0);
    }) << "A outra vez[a1,a2]";
    QTest::newRow("linha muda de grupo") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        // setItem moves row 0 into B, and A is hidden once it is empty. Inside B the rows keep
        // item order, so a1 stays before b1.
        d.setItem(0, linha("a1 agora em B", 1));
    }) << "B[a1 agora em B,b1]";
    QTest::newRow("grupo novo mostra linhas escondidas") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"x1"}, 9);
        linhas(d, {"a1"}, 0);
        // x1 stays hidden while no group has id 9. When group 9 is added, x1 appears under it
        // after A, since X was added last.
        d.addGroup({9, QStringLiteral("X"), {}, {}, true, false});
    }) << "A[a1] X[x1]";
    QTest::newRow("filtro tira os grupos") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"ana", "bia"}, 0);
        linhas(d, {"caio"}, 1);
        // While a filter is set, no groups are shown: the matching rows come out as a flat list.
        d.Filtrar(QStringLiteral("A"));
    }) << "ana,bia,caio";
    QTest::newRow("filtro pela coluna ordenada") << TPasso([](TZamListaDados &d) {
        colunas(d);
        d.addItems({linha("1", -1, {"x"}), linha("2", -1, {"yx"}), linha("3", -1, {"z"})});
        // With column 1 as the sort column, the filter searches that column, and "X" matches "x"
        // and "yx" but not "z", giving "1,2".
        d.setColunaOrdenada(1);
        d.Filtrar(QStringLiteral("X"));
    }) << "1,2";
    QTest::newRow("ordenar e agrupar") << TPasso([](TZamListaDados &d) {
        colunas(d);
        d.addItems({linha("b", -1, {"2"}), linha("a", -1, {"1"}), linha("c", -1, {"2"})});
        d.Ordenar(1);
        // Ordenar(1) sorts by column 1, giving a(1), b(2), c(2). Agrupar(1, {}) then makes one
        // group per distinct value, named after that value, giving "1[a] 2[b,c]".
        d.Agrupar(1, {});
    }) << "1[a] 2[b,c]";
    // Groups made after all were cleared get new keys: they must be found by them, moved and
    // shown, whether the groups were cleared with the group view on or off.
    QTest::newRow("grupos novos depois de limpar") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        d.clearItems();
        d.clearGroups();
        d.addGroup({-1, QStringLiteral("X"), {}, {}, true, false});
        d.addGroup({-1, QStringLiteral("Y"), {}, {}, true, false});
        linhas(d, {"y1"}, 1);
        linhas(d, {"x1", "x2"}, 0);
        // Y moves ahead of X, and the later y2 must still reach Y through its new key.
        d.moveGroup(1, 0);
        linhas(d, {"y2"}, 1);
    }) << "Y[y1,y2] X[x1,x2]";
    QTest::newRow("grupos limpos fora da visão por grupo") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        d.setGroupView(false);
        d.clearItems();
        d.clearGroups();
        d.addGroup({-1, QStringLiteral("P"), {}, {}, true, false});
        d.addGroup({-1, QStringLiteral("Q"), {}, {}, true, false});
        linhas(d, {"q1"}, 1);
        linhas(d, {"p1"}, 0);
        // Turning the group view back on must lay out the groups that were made while it was off.
        d.setGroupView(true);
        d.moveGroup(0, 1);
        linhas(d, {"p2"}, 0);
    }) << "Q[q1] P[p1,p2]";
    QTest::newRow("colunas mudam com linhas") << TPasso([](TZamListaDados &d) {
        tresGrupos(d);
        linhas(d, {"a1"}, 0);
        // The columns are replaced while rows exist, and the rows added before and after the
        // change must all still show.
        d.clearColumns();
        d.addColumn({QStringLiteral("só uma"), 50, false, Qt::AlignLeft});
        linhas(d, {"a2"}, 0);
    }) << "A[a1,a2]";
}

void TstDadosLista::mostraOQueOsDadosTem()
{
    QFETCH(TPasso, passos);
    QFETCH(QString, esperado);

    TZamListModel modelo;
    // Checks every notice against the data the model answers with, as it happens.
    QAbstractItemModelTester verificador(&modelo,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The steps act on the data directly, and the model must follow them through its notices
    // alone.
    passos(modelo.dados());
    QCOMPARE(mostrado(modelo), esperado);

    // A recomposition lays the same data out from scratch: it must show the same.
    modelo.dados().abrirRecomposicao();
    // Opening and closing a recomposition with nothing in between relays out the current data as a
    // whole.
    modelo.dados().fecharRecomposicao();
    QCOMPARE(mostrado(modelo), esperado);
}

void TstDadosLista::avisosSemReset_data()
{
    QTest::addColumn<TPasso>("passos");
    QTest::addColumn<int>("insercoes");
    QTest::addColumn<int>("movimentos");

    // Three addItems calls give three insert notices, since the batch b1,b2 counts as one.
    QTest::newRow("linhas de um grupo por vez") << TPasso([](TZamListaDados &d) {
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1", "b2"}, 1);
        linhas(d, {"a2"}, 0);
    }) << 3 << 0;
    // a1 gives one insertion. The batch that brings in B and C together at the end gives a single
    // second one.
    QTest::newRow("grupos que aparecem juntos no fim") << TPasso([](TZamListaDados &d) {
        linhas(d, {"a1"}, 0);
        d.addItems({linha("b1", 1), linha("b2", 1), linha("c1", 2)});
    }) << 2 << 0;
    // Two insertions, then B moves ahead of A in one visible move. Moving C, which has no rows,
    // sends no move notice, so the count stays 1.
    QTest::newRow("grupos que trocam de lugar") << TPasso([](TZamListaDados &d) {
        linhas(d, {"a1"}, 0);
        linhas(d, {"b1"}, 1);
        d.moveGroup(1, 0);
        d.moveGroup(2, 0);
    }) << 2 << 1;
}

void TstDadosLista::avisosSemReset()
{
    QFETCH(TPasso, passos);
    QFETCH(int, insercoes);
    QFETCH(int, movimentos);

    TZamListModel modelo;
    // The groups are set up before the spies connect, so only the notices caused by the steps are
    // counted.
    tresGrupos(modelo.dados());
    QSignalSpy resets(&modelo, &QAbstractItemModel::modelReset);
    QSignalSpy inseridas(&modelo, &QAbstractItemModel::rowsInserted);
    QSignalSpy movidas(&modelo, &QAbstractItemModel::rowsMoved);
    passos(modelo.dados());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inseridas.count(), insercoes);
    // A group without rows is not shown: moving it moves nothing on screen.
    QCOMPARE(movidas.count(), movimentos);
}

void TstDadosLista::filtroEstreitaSoAsQuePassaram()
{
    TZamListModel modelo;
    TZamListaDados &d = modelo.dados();
    colunas(d);
    linhas(d, {"ana", "bia", "caio", "dani"});
    // Every caption contains "a", so all four rows stay.
    d.Filtrar(QStringLiteral("a"));
    QCOMPARE(mostrado(modelo), QStringLiteral("ana,bia,caio,dani"));
    // "an" narrows the list to ana and dani.
    d.Filtrar(QStringLiteral("an"));
    QCOMPARE(mostrado(modelo), QStringLiteral("ana,dani"));
    // A shorter text searches every row again, not only those the longer one let through.
    d.Filtrar(QStringLiteral("i"));
    QCOMPARE(mostrado(modelo), QStringLiteral("bia,caio,dani"));
    d.Filtrar(QStringLiteral("ia"));
    QCOMPARE(mostrado(modelo), QStringLiteral("bia"));
    // A text of one space brings every row back.
    d.Filtrar(QStringLiteral(" "));
    QCOMPARE(mostrado(modelo), QStringLiteral("ana,bia,caio,dani"));
    // A new sort column makes new search texts.
    d.setColunaOrdenada(1);
    // Column 1 holds upper-case captions, and only "CAIO" contains "CA".
    d.Filtrar(QStringLiteral("CA"));
    QCOMPARE(mostrado(modelo), QStringLiteral("caio"));
}

// Groups A to E (ids 0 to 4) by group, each with one row: a1, b1, ...
void cincoGrupos(TZamListaDados &d)
{
    tresGrupos(d);
    for (const char *g : {"D", "E"})
        d.addGroup({-1, QString::fromLatin1(g), {}, {}, true, false});
    // Group g gets the caption 'a'+g followed by "1", e.g. g=3 gives "d1".
    for (int g = 0; g < 5; ++g)
        linhas(d, {QString(QChar(u'a' + g)) + u'1'}, g);
}

void TstDadosLista::topoAosPoucos_data()
{
    QTest::addColumn<TPasso>("passos");

    // With two top-level items per fetch, five groups leave three waiting.
    QTest::newRow("grupos além dos entregues") << TPasso(cincoGrupos);
    QTest::newRow("grupo que espera sobe para o começo") << TPasso([](TZamListaDados &d) {
        cincoGrupos(d);
        // Groups that have not yet been delivered move to the front, so they must be inserted into
        // the shown part in the right place.
        d.moveGroup(4, 0);
        d.moveGroup(3, 1);
    });
    QTest::newRow("grupo entregue desce para o fim") << TPasso([](TZamListaDados &d) {
        cincoGrupos(d);
        d.moveGroup(0, 4);
    });
    QTest::newRow("movimentos entre os entregues e entre os que esperam")
        << TPasso([](TZamListaDados &d) {
               cincoGrupos(d);
               d.moveGroup(1, 0);
               d.moveGroup(4, 3);
           });
    QTest::newRow("linhas de um grupo que espera") << TPasso([](TZamListaDados &d) {
        cincoGrupos(d);
        // New rows land in D, which is still waiting, while a2 lands in A, which was already
        // delivered.
        linhas(d, {"d2", "d3"}, 3);
        linhas(d, {"a2"}, 0);
    });
    QTest::newRow("grupo entregue que perde a última linha") << TPasso([](TZamListaDados &d) {
        cincoGrupos(d);
        // a1 moves into E, so A loses its only row and must be removed from the shown part.
        d.setItem(0, linha("a1", 4, {"A1"}));
    });
    QTest::newRow("lista sem grupos") << TPasso([](TZamListaDados &d) {
        colunas(d);
        linhas(d, {"a", "b", "c"});
        linhas(d, {"d", "e"});
    });
}

// What a view keeps in step with the notices: each insert or removal must change the
// parent's row count by its size, a move must keep it; and an index the view keeps to a
// top-level item (its selection, say) must still lead to that item after every change.
class TContagens : public QObject
{
public:
    // The constructor records the current top-level items first, so the first notice is checked
    // against the state before any change.
    explicit TContagens(QAbstractItemModel &m)
        : FModelo(m)
    {
        lembrar();
        // Every "about to" notice stores the parent's row count in FAntes, and the matching "done"
        // notice checks against it.
        const auto antes = [this, &m](const QModelIndex &pai) { FAntes = m.rowCount(pai); };
        const auto depois = [this, &m](int delta) {
            return [this, &m, delta](const QModelIndex &pai, int primeira, int ultima) {
                // For example, with 5 rows, inserting rows 2 to 3 expects 5 + 1*2 = 7, and
                // removing row 4 alone expects 5 - 1 = 4.
                const int esperado = FAntes + delta * (ultima - primeira + 1);
                if (m.rowCount(pai) != esperado)
                    erros << QStringLiteral("%1 rows, expected %2")
                                 .arg(m.rowCount(pai))
                                 .arg(esperado);
                conferir();
            };
        };
        connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, this, antes);
        connect(&m, &QAbstractItemModel::rowsInserted, this, depois(1));
        connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, this, antes);
        connect(&m, &QAbstractItemModel::rowsRemoved, this, depois(-1));
        // Moves are counted on the source parent only, so the count check covers moves within one
        // parent.
        connect(&m, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [antes](const QModelIndex &pai) { antes(pai); });
        connect(&m, &QAbstractItemModel::rowsMoved, this, [this, &m](const QModelIndex &pai) {
            if (m.rowCount(pai) != FAntes)
                erros << QStringLiteral("a move changed the count");
            conferir();
        });
    }
    // Each mismatch is collected as text, and the tests expect the list to end empty.
    QStringList erros;

    // QPersistentModelIndex entries are updated by the model through each change. An entry whose
    // item was removed turns invalid and is skipped. Any other entry must still show the same
    // caption, e.g. one kept to "b1" must not now read "c1".
    void conferir()
    {
        for (const auto &[indice, texto] : FLembrados) {
            if (indice.isValid() && indice.data().toString() != texto)
                erros << QStringLiteral("an index kept to %1 leads to %2")
                             .arg(texto, indice.data().toString());
        }
        // The current top level is recorded again, so the next check starts from this state.
        lembrar();
    }

private:
    // Only top-level items in column 0 are kept, since they are what the fetching in parts adds
    // and moves.
    void lembrar()
    {
        FLembrados.clear();
        for (int r = 0; r < FModelo.rowCount(); ++r) {
            const QModelIndex i = FModelo.index(r, 0);
            FLembrados.emplace_back(QPersistentModelIndex(i), i.data().toString());
        }
    }

    QAbstractItemModel &FModelo;
    std::vector<std::pair<QPersistentModelIndex, QString>> FLembrados;
    int FAntes = 0;
};

void TstDadosLista::topoAosPoucos()
{
    QFETCH(TPasso, passos);
    const int topoPorVez = 2;
    // A model with the default settings runs the same steps and serves as the complete reference
    // to compare against.
    TZamListModel inteiro;
    passos(inteiro.dados());
    const int todos = inteiro.rowCount();

    // Here the model hands out two top-level items per fetch.
    TZamListModel modelo(nullptr, topoPorVez);
    TContagens contagens(modelo);
    QAbstractItemModelTester verificador(&modelo,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The tester would ask for more at every change, leaving nothing waiting.
    verificador.setUseFetchMore(false);
    passos(modelo.dados());
    // This checks the indexes after the last step, which sent no further notice.
    contagens.conferir();
    QCOMPARE(contagens.erros, QStringList());

    // The view is given the first items of what the whole list shows, at least as many as it
    // asked for, or all.
    const int dados = modelo.rowCount();
    // For example, with five groups, dados may be anything from 2 to 5, but never 0 or 1.
    QVERIFY2(dados == todos || dados >= topoPorVez, qPrintable(QString::number(dados)));
    QCOMPARE(mostrado(modelo), mostrado(inteiro, dados));
    // More can be fetched exactly when some top-level items are still waiting.
    QCOMPARE(modelo.canFetchMore({}), dados < todos);

    // Asking for more until there is no more gives all of it.
    while (modelo.canFetchMore({}))
        modelo.fetchMore({});
    // After the loop, the partly fetched model must match the reference in full.
    QCOMPARE(mostrado(modelo), mostrado(inteiro));
    QCOMPARE(contagens.erros, QStringList());
}

void TstDadosLista::exporAteALinha_data()
{
    QTest::addColumn<TPasso>("passos");
    QTest::addColumn<int>("linha");

    QTest::newRow("sem grupos") << TPasso([](TZamListaDados &d) {
        colunas(d);
        linhas(d, {"a", "b", "c", "d", "e"});
    }) << 4;
    // Row 3 is d1, in group D, which lies past the two groups delivered first.
    QTest::newRow("por grupo") << TPasso(cincoGrupos) << 3;
}

void TstDadosLista::exporAteALinha()
{
    QFETCH(TPasso, passos);
    QFETCH(int, linha);
    TZamListModel modelo(nullptr, 2);
    TContagens contagens(modelo);
    passos(modelo.dados());
    // Before exposing, the row lies past what was delivered, so it has no index.
    QVERIFY(!modelo.indiceDaLinha(linha).isValid());
    // exporAte must fetch until the row is reached, and the notices it sends are checked by
    // TContagens.
    modelo.exporAte(linha);
    const QModelIndex indice = modelo.indiceDaLinha(linha);
    QVERIFY(indice.isValid());
    // The index leads back to the same item row, and it shows that item's caption.
    QCOMPARE(modelo.linhaDoIndice(indice), linha);
    QCOMPARE(indice.data().toString(), modelo.dados().item(linha).Caption);
    QCOMPARE(contagens.erros, QStringList());
}

void TstDadosLista::linhaGuardadaDevolveOQueRecebeu_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QStringList>("subItens");
    QTest::addColumn<bool>("comExtras");
    // The row keeps the very characters it was given, not a copy: a run of hundreds of
    // thousands of one-cell rows would otherwise hold every text twice.
    QTest::addColumn<bool>("semCopia");

    // A caption-only row is expected to keep the caller's string buffer itself.
    QTest::newRow("only a caption") << QStringLiteral("ALFA") << QStringList() << false << true;
    QTest::newRow("only a caption, data and images")
        << QStringLiteral("BENCH_0001") << QStringList() << true << true;
    QTest::newRow("only an empty caption") << QStringLiteral("") << QStringList() << false << false;
    QTest::newRow("empty caption and cells")
        << QString() << QStringList{QString(), QStringLiteral("b"), QString()} << false << false;
    // A length above 65,535 needs both halves of its number.
    QTest::newRow("cell longer than 16 bits")
        << QStringLiteral("x") << QStringList{QString(70000, u'é'), QStringLiteral("fim")} << false
        << false;
    // The caption holds a character outside the basic plane, stored as a surrogate pair, followed
    // by a tab. The cell holds a NUL and U+FFFF, and all of these must come back unchanged.
    QTest::newRow("surrogates and controls")
        << QStringLiteral("\U0001F600\t") << QStringList{QStringLiteral("\u0000\uFFFF")} << true
        << false;
    QTest::newRow("data, images and indent")
        << QStringLiteral("BASE") << QStringList{QStringLiteral("1"), QStringLiteral("2")} << true
        << false;
}

void TstDadosLista::linhaGuardadaDevolveOQueRecebeu()
{
    QFETCH(QString, legenda);
    QFETCH(QStringList, subItens);
    QFETCH(bool, comExtras);
    QFETCH(bool, semCopia);
    TZamListItem original;
    original.Caption = legenda;
    original.SubItems = subItens;
    original.GroupID = 7;
    original.Checked = true;
    if (comExtras) {
        // Data is a shared pointer, so later checks can compare identity rather than only value.
        original.Data = std::make_shared<int>(42);
        original.ImageIndex = 70000;
        original.Indent = -3;
        original.OverlayIndex = 5;
        original.StateIndex = 6;
    }
    // The stored row is built from the item, and everything it gives back is compared with what it
    // was built from.
    const TZamLinhaGuardada guardada(original);
    // A copy must not share what the row carries besides its texts.
    const TZamLinhaGuardada copia = guardada;
    // The original and the copy face the same checks, so neither one may lose or alter what the
    // other holds.
    for (const TZamLinhaGuardada *linha : {&guardada, &copia}) {
        const TZamListItem volta = linha->item();
        QCOMPARE(volta.Caption, legenda);
        QCOMPARE(volta.SubItems, subItens);
        QCOMPARE(volta.GroupID, 7);
        QVERIFY(volta.Checked);
        // Equal shared pointers show that the same object came back, and data() must expose the
        // raw pointer to it.
        QCOMPARE(volta.Data, original.Data);
        QCOMPARE(linha->data(), original.Data.get());
        QCOMPARE(volta.ImageIndex, original.ImageIndex);
        QCOMPARE(volta.Indent, original.Indent);
        QCOMPARE(volta.OverlayIndex, original.OverlayIndex);
        QCOMPARE(volta.StateIndex, original.StateIndex);
        // texto(0) is the caption and texto(c) is SubItems[c-1]. For example, with {"1","2"},
        // texto(2) is "2" and texto(3) is empty.
        for (int c = 0; c <= subItens.size(); ++c)
            QCOMPARE(linha->texto(c), c == 0 ? legenda : subItens.at(c - 1));
        // Columns past the row's cells read as empty text.
        QVERIFY(linha->texto(int(subItens.size()) + 1).isEmpty());
        if (semCopia) {
            // Equal constData pointers show that the stored text shares the caller's buffer rather
            // than holding a copy.
            QCOMPARE(linha->texto(0).constData(), legenda.constData());
            QCOMPARE(volta.Caption.constData(), legenda.constData());
        }
    }
    // semMarcas keeps the texts and Data but clears the check mark. It also resets ImageIndex to
    // -1 and Indent to 0.
    const TZamListItem semMarcas = guardada.semMarcas().item();
    QCOMPARE(semMarcas.Caption, legenda);
    QCOMPARE(semMarcas.SubItems, subItens);
    QCOMPARE(semMarcas.Data, original.Data);
    QVERIFY(!semMarcas.Checked);
    QCOMPARE(semMarcas.ImageIndex, -1);
    QCOMPARE(semMarcas.Indent, 0);
}

void TstDadosLista::filhosDoGrupoComoUmVetor_data()
{
    // Steps, separated by blanks: "p7" appends 7; "i1x3=9" puts three 9s before position 1;
    // "e0" erases position 0; "r10" reserves room for 10; "m" moves the rows to a new object.
    QTest::addColumn<QString>("passos");

    QTest::newRow("one row, in place") << QStringLiteral("p5");
    QTest::newRow("out of place as it grows") << QStringLiteral("p1 p2 p3 p4 p5");
    // This gives three 1s before the 7: 1,1,1,7.
    QTest::newRow("rows put before the one in place") << QStringLiteral("p7 i0x3=1");
    QTest::newRow("rows put into an empty group") << QStringLiteral("i0x2=4 p5");
    QTest::newRow("erased down to none and grown again") << QStringLiteral("p1 p2 e0 e0 p3 p4");
    QTest::newRow("erased in the middle and at the end") << QStringLiteral("p1 p2 p3 p4 e1 e2");
    QTest::newRow("moved, out of place") << QStringLiteral("p1 p2 m p3 i1x1=8");
    QTest::newRow("moved, in place") << QStringLiteral("p4 m p6");
    // r3 then p1 and i1x2=8 give 1,8,8. p9 then goes past the reserved room with 1,8,8,9, and e0
    // leaves 8,8,9.
    QTest::newRow("room reserved, then filled past it") << QStringLiteral("r3 p1 i1x2=8 p9 e0");
}

void TstDadosLista::filhosDoGrupoComoUmVetor()
{
    QFETCH(QString, passos);
    std::vector<int> esperado;
    // A std::vector runs the same steps beside it and is the reference at each step.
    auto filhos = std::make_unique<TFilhosGrupo>();
    for (const QString &passo : passos.split(u' ')) {
        const QChar op = passo.at(0);
        const QString resto = passo.mid(1);
        if (op == u'p') {
            filhos->push_back(resto.toInt());
            esperado.push_back(resto.toInt());
        } else if (op == u'i') {
            // For "i1x3=9": the text before 'x' gives pos 1, the text between 'x' and '=' gives n
            // 3, and the text after '=' gives valor 9.
            const int pos = resto.section(u'x', 0, 0).toInt();
            const int n = resto.section(u'x', 1).section(u'=', 0, 0).toInt();
            const int valor = resto.section(u'=', 1).toInt();
            filhos->insert(filhos->begin() + pos, n, valor);
            esperado.insert(esperado.begin() + pos, std::size_t(n), valor);
        } else if (op == u'e') {
            filhos->erase(filhos->begin() + resto.toInt());
            esperado.erase(esperado.begin() + resto.toInt());
        } else if (op == u'r') {
            filhos->reserve(resto.toInt());
            QVERIFY(filhos->capacity() >= resto.toInt());
        } else {
            QCOMPARE(op, QChar(u'm'));
            // The move constructor takes the rows, and the old object is then checked and used
            // once more before it is dropped.
            auto novo = std::make_unique<TFilhosGrupo>(std::move(*filhos));
            // What is left behind is an empty group, still usable.
            QVERIFY(filhos->empty());
            filhos->push_back(-1);
            QCOMPARE(std::vector<int>(filhos->begin(), filhos->end()), std::vector<int>{-1});
            filhos = std::move(novo);
        }
        // After every step, iteration, size, empty, capacity and indexing must all agree with the
        // reference vector.
        QCOMPARE(std::vector<int>(filhos->begin(), filhos->end()), esperado);
        QCOMPARE(filhos->size(), int(esperado.size()));
        QCOMPARE(filhos->empty(), esperado.empty());
        QVERIFY(filhos->capacity() >= filhos->size());
        for (std::size_t k = 0; k < esperado.size(); ++k)
            QCOMPARE((*filhos)[k], esperado[k]);
    }
}

// QTEST_MAIN creates the application object and runs every private slot, feeding each test from
// its `_data` table.
QTEST_MAIN(TstDadosLista)
#include "tst_dadosLista.moc"
