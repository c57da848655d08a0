#include "sql/execucaoSql.h"

#include "firebird/conexaoZam.h"
#include "sql/gruposResultado.h"

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcExecucaoSql, "zamdados.sql", QtInfoMsg)

namespace {

const QString subtituloFalha = QStringLiteral("Falhou");

// A message of several lines as one line of the list.
QString umaLinha(QString texto)
{
    texto.replace(u'\n', QStringLiteral(" — "));
    return texto;
}

bool ehNumero(TTipoCampoZam tipo)
{
    return tipo == TTipoCampoZam::Inteiro || tipo == TTipoCampoZam::Numerico ||
           tipo == TTipoCampoZam::Flutuante;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TExecutaSqlsPorBase

TExecutaSqlsPorBase::TExecutaSqlsPorBase(TListaApresentada lista)
    : FLista(std::move(lista))
{
}

std::vector<int> TExecutaSqlsPorBase::largurasColunas(int W, int n)
{
    if (n <= 0)
        return {};
    // round(W / n), a half going to the even neighbour.
    int largura = W / n;
    const int dobroResto = 2 * (W % n);
    if (dobroResto > n || (dobroResto == n && largura % 2 != 0))
        ++largura;
    std::vector<int> larguras(std::size_t(n), largura - 2);
    larguras.back() -= n >= 2 ? 17 : 20;
    return larguras;
}

void TExecutaSqlsPorBase::CriarColunas(TZamListaDados &dados, int W, const QStringList &campos,
                                       const std::vector<TTipoCampoZam> &tipos)
{
    const std::vector<int> larguras = largurasColunas(W, int(campos.size()));
    for (int i = 0; i < int(campos.size()); ++i) {
        TZamListColumn coluna;
        coluna.Caption = campos.at(i);
        coluna.Width = larguras[std::size_t(i)];
        // Numbers line up by their last digit, as in a spreadsheet.
        if (std::size_t(i) < tipos.size() && ehNumero(tipos[std::size_t(i)]))
            coluna.Alignment = Qt::AlignRight;
        dados.addColumn(coluna);
    }
}

int TExecutaSqlsPorBase::grupoDe(const TResultadoBase &resultado)
{
    const auto achado = FGrupos.constFind(resultado.registro.get());
    if (achado != FGrupos.cend())
        return *achado;
    const int id = FLista.dados.addGroup({-1, resultado.nome, {}, {}, false, false});
    FGrupos.insert(resultado.registro.get(), id);
    return id;
}

void TExecutaSqlsPorBase::baseIniciada(const TResultadoBase &resultado)
{
    grupoDe(resultado);
}

void TExecutaSqlsPorBase::adicionar(const TExecucao &execucao, const std::vector<int> &posicoes)
{
    TZamListaDados &dados = FLista.dados;
    for (const int posicao : posicoes) {
        const TResultadoBase &resultado = execucao.resultados()[std::size_t(posicao)];
        const int grupo = grupoDe(resultado);
        // The first database that answers names the columns, also when failures came first
        // and made a column without a name so that their rows show.
        if (!resultado.falhou() && (dados.columnCount() == 0 || FColunaProvisoria)) {
            dados.clearColumns();
            CriarColunas(dados, FLista.largura(), resultado.campos, resultado.tipos);
            // The view forgets which groups were open when all its columns go.
            if (FColunaProvisoria) {
                for (const int id : std::as_const(FGrupos))
                    dados.groupChanged(id);
            }
            FColunaProvisoria = false;
        }
        if (resultado.falhou() && dados.columnCount() == 0) {
            CriarColunas(dados, FLista.largura(), {QString()});
            FColunaProvisoria = true;
        }
        // One database's rows at a time: the list is told of rows inserted into one group.
        std::vector<TZamListItem> linhas;
        linhas.reserve(resultado.falhou() ? 1 : resultado.linhas.size());
        if (resultado.falhou()) {
            TZamListItem linha;
            linha.GroupID = grupo;
            linha.Caption = umaLinha(resultado.erro);
            linhas.push_back(std::move(linha));
        }
        for (const TLinhaTexto valores : resultado.linhas) {
            TZamListItem linha;
            linha.GroupID = grupo;
            linha.Caption = valores.value(0);
            linha.SubItems = valores.mid(1);
            linhas.push_back(std::move(linha));
        }
        dados.addItems(std::move(linhas));
        if (TZamListGroup *g = dados.groupById(grupo)) {
            g->Collapsible = true;
            g->Collapsed = false;
            g->Subtitle = resultado.falhou() ? subtituloFalha
                                             : QStringLiteral("Count: ") +
                                                   QString::number(resultado.linhas.size());
            dados.groupChanged(grupo);
        }
    }
    FLista.redesenharSePreciso();
}

// ---------------------------------------------------------------------------------------------
// TExecutaSqlsPorResultado

TExecutaSqlsPorResultado::TExecutaSqlsPorResultado(TListaApresentada lista, int registrosPorFatia)
    : FLista(std::move(lista))
    , FRegistrosPorFatia(std::max(1, registrosPorFatia))
{
    FProximaFatia.setSingleShot(true);
    FProximaFatia.setInterval(0);
    // The timer goes with this object, and with it the slices still to come.
    QObject::connect(&FProximaFatia, &QTimer::timeout, &FProximaFatia,
                     [this]() { arquivar(FRegistrosPorFatia); });
}

TExecutaSqlsPorResultado::~TExecutaSqlsPorResultado() = default;

void TExecutaSqlsPorResultado::adicionar(const TExecucao &execucao,
                                         const std::vector<int> &posicoes)
{
    // Also for a failure: with no column the list would show no row at all.
    if (FLista.dados.columnCount() == 0) {
        TZamListColumn coluna;
        coluna.Width = FLista.largura() - 25;
        FLista.dados.addColumn(coluna);
    }
    if (!FGrupos)
        FGrupos = std::make_unique<TGruposResultado>(FLista.dados);
    for (const int posicao : posicoes) {
        const TResultadoBase &resultado = execucao.resultados()[std::size_t(posicao)];
        qCDebug(lcExecucaoSql).noquote() << resultado.nome;
        TTrabalho trabalho;
        trabalho.nome = resultado.nome;
        trabalho.valores.reserve(resultado.falhou() ? 1 : resultado.linhas.size());
        TAgrupamentoResultado::paraCadaValor(
            resultado, [&](const QString &valor) { trabalho.valores.push_back(valor); });
        FFila.push_back(std::move(trabalho));
    }
    // While slices are under way the next one takes these too: filing one here as well would
    // put two slices in one turn of the event loop.
    if (!FProximaFatia.isActive())
        arquivar(FRegistrosPorFatia);
}

void TExecutaSqlsPorResultado::concluir()
{
    FProximaFatia.stop();
    if (!FFila.empty())
        arquivar(-1);
}

void TExecutaSqlsPorResultado::quandoArquivado(std::function<void()> fim)
{
    if (FFila.empty()) {
        fim();
        return;
    }
    FQuandoArquivado = std::move(fim);
}

void TExecutaSqlsPorResultado::arquivar(qint64 limite)
{
    TGruposResultado &grupos = *FGrupos;
    QElapsedTimer relogio;
    relogio.start();
    qint64 feitos = 0;
    // Each record costs a little; the clock is read every few hundred of them.
    const auto podeMais = [&]() {
        return limite < 0 ||
               (feitos < limite && (feitos % 256 != 0 || relogio.elapsed() < msPorFatia));
    };
    while (!FFila.empty() && podeMais()) {
        TTrabalho &trabalho = FFila.front();
        while (trabalho.proximo < trabalho.valores.size() && podeMais()) {
            grupos.AdicionarBase(trabalho.nome,
                                 grupos.ObterGrupo(trabalho.valores[trabalho.proximo++]));
            ++feitos;
        }
        if (trabalho.proximo == trabalho.valores.size())
            FFila.pop_front();
    }
    // Every slice is shown: the list tells the view of the groups it was given only, so
    // showing a step costs what the slice filed, not what the list holds.
    grupos.aplicar();
    FLista.redesenharSePreciso();
    if (!FFila.empty()) {
        FProximaFatia.start();
    } else if (FQuandoArquivado) {
        const std::function<void()> fim = std::exchange(FQuandoArquivado, nullptr);
        fim();
    }
}

// ---------------------------------------------------------------------------------------------
// TExecutaSqlsPorDiferenca

void TExecutaSqlsPorDiferenca::mostrar(const TListaApresentada &lista,
                                       const TDiferencas &diferencas,
                                       const std::vector<TResultadoBase> &resultados)
{
    TZamListColumn coluna;
    coluna.Caption = QStringLiteral("Base");
    coluna.Width = lista.largura() - 25;
    lista.dados.addColumn(coluna);
    std::vector<TZamListItem> linhas;
    for (int g = 0; g < int(diferencas.grupos.size()); ++g) {
        const TGrupoDiferenca &grupo = diferencas.grupos[std::size_t(g)];
        const int id =
            lista.dados.addGroup({-1, diferencas.cabecalho(g), {}, {}, true, grupo.modelo});
        for (const int i : grupo.bases) {
            TZamListItem linha;
            linha.GroupID = id;
            linha.Caption = resultados[std::size_t(i)].nome;
            linha.Data = std::make_shared<int>(i);
            linhas.push_back(std::move(linha));
        }
    }
    lista.dados.addItems(std::move(linhas));
    lista.redesenharSePreciso();
}

int TExecutaSqlsPorDiferenca::baseDaLinha(const TZamListaDados &dados, int linha)
{
    if (linha < 0 || linha >= dados.count())
        return -1;
    // The row's data reference is read where it is kept, without a copy of the row.
    const void *dado = dados.linha(linha).data();
    return dado ? *static_cast<const int *>(dado) : -1;
}
