#include "controls/dadosLista.h"
#include "execucao/comparacaoExecucoes.h"
#include "execucao/diferencas.h"
#include "firebird/comandoZam.h"
#include "sql/execucaoSql.h"
#include "sql/execucoesGuardadas.h"

#include <QtTest>

// The presenters of the SQL window on the list's data alone: no widget is made, and the
// program links no widget code. The width a view would have is a number the test sets, and
// a repaint is a count.

namespace {

// Counts what the list tells its view: rows and groups inserted, and refills.
class TAvisosContados : public IAvisosLista
{
public:
    int insercoes = 0;
    int recomposicoes = 0;

    void antesDeRecompor() override { ++recomposicoes; }
    void depoisDeRecompor() override {}
    void antesDeInserirLinhas(int, int, int) override { ++insercoes; }
    void depoisDeInserirLinhas() override {}
    void antesDeRemoverLinhas(int, int, int) override {}
    void depoisDeRemoverLinhas() override {}
    void antesDeMoverGrupo(int, int) override {}
    void depoisDeMoverGrupo() override {}
    void antesDeMudarColunas(int, int, bool) override {}
    void depoisDeMudarColunas(bool) override {}
    void linhaMudou(int) override {}
    void grupoMudou(int) override {}
};

// A list in group view as the window keeps it, with the width and repaints a view would give.
struct TListaDeTeste
{
    TAvisosContados avisos;
    TZamListaDados dados{avisos};
    int largura = 860;
    int redesenhos = 0;

    TListaDeTeste()
    {
        dados.setGroupView(true);
        // Only what the presenters do counts.
        avisos.insercoes = avisos.recomposicoes = 0;
    }

    TListaApresentada apresentada()
    {
        return {dados, [this]() { return largura; }, [this]() { ++redesenhos; }};
    }
};

// The outcomes of a run, by name: fields A (a number) and B, and the rows given as "1,x;2,y"
// (an empty text for none); a text starting with "!" is a failure with that message.
TResultadoBase resultado(int indice, const QString &nome, const QString &conteudo)
{
    TResultadoBase r;
    r.indice = indice;
    r.registro = std::make_shared<TZamDadosItem>(nullptr);
    r.nome = nome;
    if (conteudo.startsWith(u'!')) {
        r.erro = conteudo.mid(1);
        r.cancelada = r.erro == QStringLiteral("Cancelado");
        return r;
    }
    r.campos = {QStringLiteral("A"), QStringLiteral("B")};
    r.tipos = {TTipoCampoZam::Inteiro, TTipoCampoZam::Texto};
    for (const QString &linha : conteudo.split(u';', Qt::SkipEmptyParts))
        r.linhas.push_back(linha.split(u','));
    return r;
}

// "nome=conteudo" texts, in run order.
std::vector<TResultadoBase> execucao(const QStringList &bases)
{
    std::vector<TResultadoBase> resultados;
    for (const QString &base : bases) {
        const qsizetype igual = base.indexOf(u'=');
        resultados.push_back(
            resultado(int(resultados.size()), base.left(igual), base.mid(igual + 1)));
    }
    return resultados;
}

// A run of "nome=conteudo" texts that has ended, each database a record of its own.
TExecucao execucaoConcluida(const QStringList &bases)
{
    const auto host = std::make_shared<TZamDadosHost>();
    host->Setcompartilhamento(QStringLiteral("/srv/zam"));
    std::vector<TResultadoBase> lote = execucao(bases);
    std::vector<TZamDadosItemPtr> registros;
    for (TResultadoBase &r : lote) {
        r.registro = std::make_shared<TZamDadosItem>(host);
        r.registro->Setnome(r.nome);
        registros.push_back(r.registro);
    }
    TExecucao feita(QStringLiteral("select a, b from t"), registros, QLocale(QLocale::Portuguese));
    feita.adicionar(lote);
    return feita;
}

const TResultadoBase &porNome(const std::vector<TResultadoBase> &resultados, const QString &nome)
{
    for (const TResultadoBase &r : resultados) {
        if (r.nome == nome)
            return r;
    }
    qFatal("no database %s in the run", qPrintable(nome));
}

// The row indices of each group, by group id, in list order.
QHash<int, QList<int>> linhasPorGrupo(const TZamListaDados &dados)
{
    QHash<int, QList<int>> linhas;
    for (int i = 0; i < dados.count(); ++i)
        linhas[dados.linha(i).GroupID] << i;
    return linhas;
}

QString celulas(const TZamListaDados &dados, int linha)
{
    const TZamListItem it = dados.item(linha);
    return (QStringList{it.Caption} + it.SubItems).join(u',');
}

// What the group view shows must be the groups with rows, in group order, each with its
// rows in list order. Gives the first difference, or "" when there is none.
QString diferencaDaVista(const TZamListaDados &dados)
{
    const QHash<int, QList<int>> linhas = linhasPorGrupo(dados);
    int posicao = 0;
    for (const TZamListGroup &g : dados.groups()) {
        const QList<int> doGrupo = linhas.value(g.GroupID);
        if (doGrupo.isEmpty())
            continue;
        if (posicao >= dados.gruposVisiveis())
            return QStringLiteral("group \"%1\" is not shown").arg(g.Header);
        if (dados.grupoVisivel(posicao).GroupID != g.GroupID)
            return QStringLiteral("\"%1\" shows where \"%2\" belongs")
                .arg(dados.grupoVisivel(posicao).Header, g.Header);
        QList<int> vistas;
        for (int f = 0; f < dados.linhasNoGrupoVisivel(posicao); ++f)
            vistas << dados.linhaNoGrupo(posicao, f);
        if (vistas != doGrupo)
            return QStringLiteral("group \"%1\" shows other rows").arg(g.Header);
        ++posicao;
    }
    if (posicao != dados.gruposVisiveis())
        return QStringLiteral("%1 groups shown for %2 with rows")
            .arg(dados.gruposVisiveis())
            .arg(posicao);
    return QString();
}

// "Header|Subtitle|cells;cells" of each group, in group order.
QStringList gruposPorBase(const TZamListaDados &dados)
{
    const QHash<int, QList<int>> linhas = linhasPorGrupo(dados);
    QStringList grupos;
    for (const TZamListGroup &g : dados.groups()) {
        QStringList textos;
        for (const int i : linhas.value(g.GroupID))
            textos << celulas(dados, i);
        grupos << g.Header + u'|' + g.Subtitle + u'|' + textos.join(u';');
    }
    return grupos;
}

// "Header|Footer|captions" of each group, in group order.
QStringList gruposPorResultado(const TZamListaDados &dados)
{
    const QHash<int, QList<int>> linhas = linhasPorGrupo(dados);
    QStringList grupos;
    for (const TZamListGroup &g : dados.groups()) {
        QStringList nomes;
        for (const int i : linhas.value(g.GroupID))
            nomes << dados.item(i).Caption;
        grupos << g.Header + u'|' + g.Footer + u'|' + nomes.join(u' ');
    }
    return grupos;
}

// "Caption:Width:<" (left) or ">" (right) of each column.
QStringList colunas(const TZamListaDados &dados)
{
    QStringList textos;
    for (int i = 0; i < dados.columnCount(); ++i) {
        const TZamListColumn &c = dados.column(i);
        textos << c.Caption + u':' + QString::number(c.Width) + u':' +
                      (c.Alignment & Qt::AlignRight ? u'>' : u'<');
    }
    return textos;
}

} // namespace

using TLotes = QList<QStringList>;
Q_DECLARE_METATYPE(TLotes)

class TstApresentadores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Grouped by database: a group per database, in the order their work began (or, for one
    // not announced, its answer came), subtitled with its count, or "Falhou" with the message
    // as its one row; the first answer names the columns, sized by the width the list has
    // then; a database's rows reach the list together, never one by one.
    void porBase_data()
    {
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<QStringList>("iniciadas");
        QTest::addColumn<TLotes>("lotes");
        // The list's width as each batch comes.
        QTest::addColumn<QList<int>>("larguras");
        QTest::addColumn<QStringList>("grupos");
        QTest::addColumn<QStringList>("colunasEsperadas");

        const QStringList bases{"Viva=1,x;2,y", "Morta=!sem servidor\nporta 1",
                                "Vazia=", "Parada=!Cancelado", "Outra=7,z"};
        QTest::newRow("a failure before the first answer")
            << bases << QStringList() << TLotes{{"Morta"}, {"Viva"}} << QList<int>{600, 860}
            << QStringList{"Morta|Falhou|sem servidor — porta 1", "Viva|Count: 2|1,x;2,y"}
            << QStringList{"A:428:>", "B:411:<"};
        QTest::newRow("groups in the order the work began")
            << bases << QStringList{"Viva", "Morta", "Vazia"}
            << TLotes{{"Vazia", "Morta"}, {"Viva"}} << QList<int>{860, 860}
            << QStringList{"Viva|Count: 2|1,x;2,y", "Morta|Falhou|sem servidor — porta 1",
                           "Vazia|Count: 0|"}
            << QStringList{"A:428:>", "B:411:<"};
        QTest::newRow("failures only: one column without a name")
            << bases << QStringList() << TLotes{{"Morta", "Parada"}} << QList<int>{500}
            << QStringList{"Morta|Falhou|sem servidor — porta 1", "Parada|Falhou|Cancelado"}
            << QStringList{":478:<"};
        QTest::newRow("the first answer names the columns for good")
            << bases << QStringList() << TLotes{{"Viva"}, {"Outra"}} << QList<int>{860, 300}
            << QStringList{"Viva|Count: 2|1,x;2,y", "Outra|Count: 1|7,z"}
            << QStringList{"A:428:>", "B:411:<"};
    }
    void porBase()
    {
        QFETCH(QStringList, bases);
        QFETCH(QStringList, iniciadas);
        QFETCH(TLotes, lotes);
        QFETCH(QList<int>, larguras);
        QFETCH(QStringList, grupos);
        QFETCH(QStringList, colunasEsperadas);

        const TExecucao feita = execucaoConcluida(bases);
        const std::vector<TResultadoBase> &resultados = feita.resultados();
        TListaDeTeste lista;
        lista.largura = 1;
        TExecutaSqlsPorBase porBase(lista.apresentada());
        for (const QString &nome : iniciadas)
            porBase.baseIniciada(porNome(resultados, nome));
        // Databases whose rows (or message) went in: each goes in with one notice at most.
        int comLinhas = 0;
        for (int l = 0; l < int(lotes.size()); ++l) {
            lista.largura = larguras.at(l);
            std::vector<int> lote;
            for (const QString &nome : lotes.at(l)) {
                const TResultadoBase &r = porNome(resultados, nome);
                comLinhas += r.falhou() || !r.linhas.empty() ? 1 : 0;
                lote.push_back(r.indice);
            }
            porBase.adicionar(feita, lote);
            QCOMPARE(lista.redesenhos, l + 1);
        }

        QCOMPARE(gruposPorBase(lista.dados), grupos);
        QCOMPARE(colunas(lista.dados), colunasEsperadas);
        QCOMPARE(diferencaDaVista(lista.dados), QString());
        // Every group is open, and can be closed.
        for (const TZamListGroup &g : lista.dados.groups())
            QVERIFY(g.Collapsible && !g.Collapsed);
        QVERIFY2(lista.avisos.insercoes + lista.avisos.recomposicoes <= comLinhas,
                 qPrintable(QStringLiteral("%1 inserts and %2 refills for %3 databases")
                                .arg(lista.avisos.insercoes)
                                .arg(lista.avisos.recomposicoes)
                                .arg(comLinhas)));
    }

    // Grouped by result: the records of a large batch are filed a slice per turn of the
    // event loop, each slice shown and repainted once; however the run's batches come and
    // however small the slices, the groups come out as the run filed in one go.
    void porResultadoEmFatias_data()
    {
        QTest::addColumn<TLotes>("lotes");
        QTest::addColumn<int>("fatia");
        QTest::addColumn<QStringList>("grupos");

        // 8 records: b0 files a b c, b1 b c, b2 its message, b3 c C (one group with c), b4
        // nothing.
        const QStringList umLote{"b0", "b1", "b2", "b3", "b4"};
        const QStringList esperados{"c|4|b0 b1 b3 b3", "b|2|b0 b1", "a|1|b0", "sem servidor|1|b2"};
        QTest::newRow("one batch, one record a slice") << TLotes{umLote} << 1 << esperados;
        QTest::newRow("one batch, slices of 3") << TLotes{umLote} << 3 << esperados;
        QTest::newRow("a batch per database, slices of 2")
            << TLotes{{"b0"}, {"b1"}, {"b2"}, {"b3"}, {"b4"}} << 2 << esperados;
        QTest::newRow("uneven batches, slices of 4")
            << TLotes{{"b3", "b2"}, {"b0", "b1", "b4"}} << 4
            << QStringList{"c|4|b3 b3 b0 b1", "b|2|b0 b1", "sem servidor|1|b2", "a|1|b0"};
    }
    void porResultadoEmFatias()
    {
        QFETCH(TLotes, lotes);
        QFETCH(int, fatia);
        QFETCH(QStringList, grupos);

        const TExecucao feita = execucaoConcluida(
            {"b0=a,1;b,2;c,3", "b1=b,1;c,2", "b2=!sem servidor", "b3=c,1;C,2", "b4="});
        const std::vector<TResultadoBase> &resultados = feita.resultados();
        int registros = 0;
        for (const QStringList &lote : lotes) {
            for (const QString &nome : lote) {
                const TResultadoBase &r = porNome(resultados, nome);
                registros += r.falhou() ? 1 : int(r.linhas.size());
            }
        }
        QVERIFY(registros > fatia);

        TListaDeTeste lista;
        TExecutaSqlsPorResultado porResultado(lista.apresentada(), fatia);
        for (const QStringList &nomes : lotes) {
            std::vector<int> lote;
            for (const QString &nome : nomes)
                lote.push_back(porNome(resultados, nome).indice);
            const int antes = lista.dados.count();
            porResultado.adicionar(feita, lote);
            // One slice at most is filed at once; the rest wait for the event loop.
            QVERIFY(lista.dados.count() - antes <= fatia);
        }
        QVERIFY(porResultado.pendente());
        bool arquivado = false;
        porResultado.quandoArquivado([&]() { arquivado = true; });
        QTRY_VERIFY(arquivado);
        QVERIFY(!porResultado.pendente());
        QCOMPARE(lista.dados.count(), registros);
        // A repaint per slice shown, not per record: a batch that comes while nothing waits
        // may begin a short slice.
        const int fatias = (registros + fatia - 1) / fatia;
        QVERIFY(lista.redesenhos >= fatias);
        QVERIFY(lista.redesenhos <= fatias + int(lotes.size()));

        // The same run in one batch, filed at once, as a run that ended is shown.
        TListaDeTeste deUmaVez;
        std::vector<int> todos;
        for (const QStringList &nomes : lotes) {
            for (const QString &nome : nomes)
                todos.push_back(porNome(resultados, nome).indice);
        }
        TExecutaSqlsPorResultado inteira(deUmaVez.apresentada());
        inteira.adicionar(feita, todos);
        QVERIFY(!inteira.pendente());

        QCOMPARE(gruposPorResultado(lista.dados), grupos);
        QCOMPARE(gruposPorResultado(deUmaVez.dados), grupos);
        QCOMPARE(diferencaDaVista(lista.dados), QString());
        for (const TZamListGroup &g : lista.dados.groups())
            QVERIFY(g.Collapsible && g.Collapsed);
        // One column, the list's width less room for the scroll bar.
        QCOMPARE(colunas(lista.dados), QStringList{":835:<"});
    }

    // Grouped by difference: a group per result, headed by its size and how it differs; the
    // model's group closed, the others open; each row a database's name, and baseDaLinha
    // gives back its position in the run, also after the rows were sorted.
    void porDiferenca_data()
    {
        QTest::addColumn<QStringList>("bases");
        QTest::addColumn<int>("referencia");
        QTest::addColumn<bool>("ordenar");
        QTest::addColumn<QStringList>("grupos");

        const QStringList comUmaAMais{"Ana=1,x;2,y", "Bia=2,y;1,x", "Caio=1,x;2,y;3,z",
                                      "Duda=1,x;2,y"};
        QTest::newRow("the majority closed, the one that differs open")
            << comUmaAMais << -1 << false
            << QStringList{"Maioria: 3 bases|fechado|Ana Bia Duda",
                           "1 base · 1 linha a mais|aberto|Caio"};
        QTest::newRow("rows sorted by name still give their database")
            << QStringList{"Zeca=1,x", "Caio=1,x;3,z", "Ana=1,x", "Bia=1,x"} << -1 << true
            << QStringList{"Maioria: 3 bases|fechado|Ana Bia Zeca",
                           "1 base · 1 linha a mais|aberto|Caio"};
        QTest::newRow("against a reference")
            << comUmaAMais << 2 << false
            << QStringList{"Igual à referência: 1 base|fechado|Caio",
                           "3 bases · 1 linha a menos|aberto|Ana Bia Duda"};
        QTest::newRow("no rows and failures last")
            << QStringList{"Ana=1,x", "Bia=!sem servidor", "Caio=", "Duda=1,x", "Eva=!Cancelado"}
            << -1 << false
            << QStringList{"Maioria: 2 bases|fechado|Ana Duda", "1 base · sem linhas|aberto|Caio",
                           "1 base · falhou: sem servidor|aberto|Bia",
                           "1 base · falhou: Cancelado|aberto|Eva"};
    }
    void porDiferenca()
    {
        QFETCH(QStringList, bases);
        QFETCH(int, referencia);
        QFETCH(bool, ordenar);
        QFETCH(QStringList, grupos);

        const std::vector<TResultadoBase> resultados = execucao(bases);
        const TDiferencas diferencas = agruparPorDiferenca(resultados, {false, referencia});
        TListaDeTeste lista;
        lista.largura = 700;
        TExecutaSqlsPorDiferenca::mostrar(lista.apresentada(), diferencas, resultados);
        QCOMPARE(lista.redesenhos, 1);
        QCOMPARE(colunas(lista.dados), QStringList{"Base:675:<"});
        if (ordenar)
            lista.dados.Ordenar(0);

        const QHash<int, QList<int>> linhas = linhasPorGrupo(lista.dados);
        QStringList vistos;
        for (int g = 0; g < int(lista.dados.groups().size()); ++g) {
            const TZamListGroup &grupo = lista.dados.groups()[std::size_t(g)];
            QStringList nomes;
            for (const int i : linhas.value(grupo.GroupID)) {
                nomes << lista.dados.item(i).Caption;
                const int base = TExecutaSqlsPorDiferenca::baseDaLinha(lista.dados, i);
                QVERIFY2(base >= 0 && base < int(resultados.size()), qPrintable(nomes.last()));
                QCOMPARE(resultados[std::size_t(base)].nome, nomes.last());
                QCOMPARE(diferencas.grupoDaBase[std::size_t(base)], g);
            }
            QVERIFY(grupo.Collapsible);
            vistos << grupo.Header + u'|' +
                          (grupo.Collapsed ? QStringLiteral("fechado") : QStringLiteral("aberto")) +
                          u'|' + nomes.join(u' ');
        }
        QCOMPARE(vistos, grupos);
        QCOMPARE(lista.dados.count(), int(resultados.size()));
        QCOMPARE(diferencaDaVista(lista.dados), QString());
        // Beyond the rows there is no database.
        QCOMPARE(TExecutaSqlsPorDiferenca::baseDaLinha(lista.dados, -1), -1);
        QCOMPARE(TExecutaSqlsPorDiferenca::baseDaLinha(lista.dados, lista.dados.count()), -1);
    }

    // A run compared with an earlier one: a group per kind of change, in the order of what
    // needs a look first, headed by its count; what stayed the same closed, the rest open;
    // each row a database and what happened to it, and comparadaDaLinha gives back its place
    // among the compared databases.
    void porComparacao_data()
    {
        QTest::addColumn<QStringList>("anterior");
        QTest::addColumn<QStringList>("atual");
        QTest::addColumn<QStringList>("grupos");

        QTest::newRow("every kind of change")
            << QStringList{"Ana=1,x",   "Bia=1,x",      "Caio=1,x", "Duda=!sem servidor",
                           "Fabio=1,x", "Gil=!sem rede"}
            << QStringList{"Ana=1,x",  "Bia=1,x;2,y", "Caio=!sem servidor",
                           "Duda=1,x", "Eva=1,x",     "Gil=!sem rede"}
            << QStringList{"passou a falhar: 1 base|aberto|Caio,passou a falhar: sem servidor",
                           "mudou: 1 base|aberto|Bia,mudou: 1 linha a mais",
                           "voltou a responder: 1 base|aberto|Duda,voltou a responder (antes: "
                           "sem servidor)",
                           "nova: 1 base|aberto|Eva,nova",
                           "saiu: 1 base|aberto|Fabio,saiu",
                           "segue falhando: 1 base|aberto|Gil,segue falhando: sem rede",
                           "igual: 1 base|fechado|Ana,igual"};
        QTest::newRow("nothing changed")
            << QStringList{"Ana=1,x", "Bia=2,y;1,x"} << QStringList{"Ana=1,x", "Bia=1,x;2,y"}
            << QStringList{"igual: 2 bases|fechado|Ana,igual;Bia,igual"};
    }
    void porComparacao()
    {
        QFETCH(QStringList, anterior);
        QFETCH(QStringList, atual);
        QFETCH(QStringList, grupos);

        TComparacaoNaTela comparacao;
        comparacao.anterior = execucaoConcluida(anterior);
        const TExecucao agora = execucaoConcluida(atual);
        comparacao.bases = compararExecucoes(comparacao.anterior, agora, false);
        TListaDeTeste lista;
        lista.largura = 625;
        TExecutaSqlsPorComparacao::mostrar(lista.apresentada(), comparacao, agora);

        QStringList vistos;
        const QHash<int, QList<int>> linhas = linhasPorGrupo(lista.dados);
        for (const TZamListGroup &g : lista.dados.groups()) {
            QStringList textos;
            for (const int i : linhas.value(g.GroupID)) {
                textos << celulas(lista.dados, i);
                const int k = TExecutaSqlsPorComparacao::comparadaDaLinha(lista.dados, i);
                QVERIFY(k >= 0 && k < int(comparacao.bases.size()));
                QCOMPARE(comparacao.bases[std::size_t(k)].nome, lista.dados.item(i).Caption);
            }
            QVERIFY(g.Collapsible);
            vistos << g.Header + u'|' +
                          (g.Collapsed ? QStringLiteral("fechado") : QStringLiteral("aberto")) +
                          u'|' + textos.join(u';');
        }
        QCOMPARE(vistos, grupos);
        QCOMPARE(colunas(lista.dados), QStringList({"Base:200:<", "Mudança:400:<"}));
        QCOMPARE(diferencaDaVista(lista.dados), QString());
        QCOMPARE(lista.redesenhos, 1);
    }

    // The checks run: a group per check in the order they ran; one that holds is closed with
    // one row saying so, one with exceptions open with a row per database out of line, a
    // failure in place of what was found.
    void porVerificacao()
    {
        const std::vector<TExcecoesDaVerificacao> feitas{{QStringLiteral("Versão"),
                                                          {{QStringLiteral("Versão"),
                                                            QStringLiteral("Ana"),
                                                            QStringLiteral("7.4"),
                                                            QStringLiteral("7.3"),
                                                            {}},
                                                           {QStringLiteral("Versão"),
                                                            QStringLiteral("Bia"),
                                                            QStringLiteral("7.4"),
                                                            {},
                                                            QStringLiteral("sem servidor")}}},
                                                         {QStringLiteral("Empresas"), {}}};
        TListaDeTeste lista;
        lista.largura = 625;
        TExecutaSqlsPorVerificacao::mostrar(lista.apresentada(), feitas);

        QCOMPARE(gruposPorBase(lista.dados),
                 QStringList({"Versão: 2 exceções||Ana,7.4,7.3;Bia,7.4,falhou: sem servidor",
                              "Empresas: ok||todas as bases conferem"}));
        QCOMPARE(lista.dados.groups()[0].Collapsed, false);
        QCOMPARE(lista.dados.groups()[1].Collapsed, true);
        QCOMPARE(colunas(lista.dados),
                 QStringList({"Base:200:<", "Esperado:200:<", "Encontrado:200:<"}));
        QCOMPARE(diferencaDaVista(lista.dados), QString());
        QCOMPARE(lista.redesenhos, 1);
    }
};

QTEST_GUILESS_MAIN(TstApresentadores)
#include "tst_apresentadores.moc"
