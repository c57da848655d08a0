/*
 * Turns stored runs, run comparisons and check results into what the window lists. TListaExecucoes
 * keeps every run and, in FVisiveis, the positions of those the filter leaves, so that a table row
 * leads back to its run through visivel; celulas gives the four cells of a row. The two mostrar
 * methods each add their columns, then one group per kind of change or per check, then all rows in
 * one call, and ask the list to redraw. nomeDeArquivoDaVerificacao turns a check's name into a
 * file name.
 */
#include "sql/execucoesGuardadas.h"

#include "execucao/resultadoBase.h"

#include <QRegularExpression>

TListaExecucoes::TListaExecucoes(std::vector<TExecucaoGuardada> execucoes)
    : FExecucoes(std::move(execucoes))
{
    // Filtering with the empty text puts every position in FVisiveis; without it nothing would
    // show until the first keystroke.
    filtrar(QString());
}

void TListaExecucoes::filtrar(const QString &filtro)
{
    // Runs of blanks split, and empty parts drop: "  select   from " gives two words, and blanks
    // alone give none, so all_of holds for every run.
    const QStringList palavras =
        filtro.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    FVisiveis.clear();
    // Positions, not copies, are kept, in the order of FExecucoes, so the filtered list keeps the
    // newest-first order.
    for (int i = 0; i < int(FExecucoes.size()); ++i) {
        const QString &sql = FExecucoes[std::size_t(i)].sql;
        const bool tem = std::all_of(palavras.cbegin(), palavras.cend(), [&sql](const QString &p) {
            return sql.contains(p, Qt::CaseInsensitive);
        });
        if (tem)
            FVisiveis.push_back(i);
    }
}

QString TListaExecucoes::dataDe(const QDateTime &quando)
{
    // Converted to local time first, so a run stored in UTC shows the hour of the machine that
    // reads it.
    return quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QStringList TListaExecucoes::celulas(const TExecucaoGuardada &execucao)
{
    // A check's runs are told from the others of the same text.
    const QString texto =
        execucao.verificacao.isEmpty()
            ? execucao.sql.simplified()
            : QStringLiteral("[%1] %2").arg(execucao.verificacao, execucao.sql.simplified());
    // The cells follow the table's columns; for a check "Saldos" with text "select\n  1" the
    // second cell is "[Saldos] select 1", as simplified joins the lines.
    return {dataDe(execucao.quando), texto, QString::number(execucao.bases),
            QString::number(execucao.falhas)};
}

void TExecutaSqlsPorComparacao::mostrar(const TListaApresentada &lista,
                                        const TComparacaoNaTela &comparacao, const TExecucao &atual)
{
    // 25 units come off before splitting: with a width of 326, largura is 301, "Base" gets 100 and
    // "Mudança" 201, the remainder of the division going to the second column.
    const int largura = lista.largura() - 25;
    TZamListColumn coluna;
    coluna.Caption = QStringLiteral("Base");
    coluna.Width = largura / 3;
    lista.dados.addColumn(coluna);
    coluna.Caption = QStringLiteral("Mudança");
    coluna.Width = largura - largura / 3;
    lista.dados.addColumn(coluna);
    std::vector<TZamListItem> linhas;
    // Each group gives positions into comparacao.bases, not copies of the databases.
    for (const auto &[mudanca, bases] : gruposDaComparacao(comparacao.bases)) {
        const QString cabecalho =
            nomeDaMudanca(mudanca) + QStringLiteral(": ") +
            contagem(qint64(bases.size()), QStringLiteral("base"), QStringLiteral("bases"));
        // What stayed as it was is the many: closed, as the majority grouped by difference.
        const int id =
            lista.dados.addGroup({-1, cabecalho, {}, {}, true, mudanca == TMudancaBase::Igual});
        for (const int i : bases) {
            const TBaseComparada &base = comparacao.bases[std::size_t(i)];
            TZamListItem linha;
            linha.GroupID = id;
            linha.Caption = base.nome;
            linha.SubItems << descricaoDaComparada(base, comparacao.anterior, atual);
            // The row keeps the database's position in comparacao.bases, not its place in the
            // list, so it still holds after groups collapse or move.
            linha.Data = std::make_shared<int>(i);
            linhas.push_back(std::move(linha));
        }
    }
    // The rows go in only after every group exists, each carrying the id its group was given.
    lista.dados.addItems(std::move(linhas));
    lista.redesenharSePreciso();
}

int TExecutaSqlsPorComparacao::comparadaDaLinha(const TZamListaDados &dados, int linha)
{
    // A row carries its position as the grouping by difference's rows do.
    return TExecutaSqlsPorDiferenca::baseDaLinha(dados, linha);
}

QString TExecutaSqlsPorVerificacao::cabecalho(const TExcecoesDaVerificacao &feita)
{
    if (feita.excecoes.empty())
        return feita.verificacao + QStringLiteral(": ok");
    return feita.verificacao + QStringLiteral(": ") +
           contagem(qint64(feita.excecoes.size()), QStringLiteral("exceção"),
                    QStringLiteral("exceções"));
}

void TExecutaSqlsPorVerificacao::mostrar(const TListaApresentada &lista,
                                         const std::vector<TExcecoesDaVerificacao> &feitas)
{
    // With a width of 325 each of the three columns gets 100.
    const int largura = lista.largura() - 25;
    for (const QString &titulo :
         {QStringLiteral("Base"), QStringLiteral("Esperado"), QStringLiteral("Encontrado")}) {
        TZamListColumn coluna;
        coluna.Caption = titulo;
        coluna.Width = largura / 3;
        lista.dados.addColumn(coluna);
    }
    std::vector<TZamListItem> linhas;
    // One group per check, in the order of feitas.
    for (const TExcecoesDaVerificacao &feita : feitas) {
        // A check that holds is closed: what needs a look is open.
        const int id =
            lista.dados.addGroup({-1, cabecalho(feita), {}, {}, true, feita.excecoes.empty()});
        if (feita.excecoes.empty()) {
            // A group shows only with rows: this one says that every database holds.
            TZamListItem linha;
            linha.GroupID = id;
            linha.Caption = QStringLiteral("todas as bases conferem");
            linhas.push_back(std::move(linha));
        }
        for (const TExcecaoVerificacao &excecao : feita.excecoes) {
            TZamListItem linha;
            linha.GroupID = id;
            linha.Caption = excecao.base;
            // The third column holds the failure, prefixed with "falhou: ", when there is one,
            // else the value found.
            linha.SubItems << excecao.esperado
                           << (excecao.erro.isEmpty() ? excecao.encontrado
                                                      : QStringLiteral("falhou: ") + excecao.erro);
            linhas.push_back(std::move(linha));
        }
    }
    lista.dados.addItems(std::move(linhas));
    lista.redesenharSePreciso();
}

QString nomeDeArquivoDaVerificacao(const QString &nome)
{
    // Characters Windows does not allow in a file name.
    static const QString proibidos = QStringLiteral("\\/:*?\"<>|");
    QString arquivo;
    for (const QChar c : nome)
        arquivo += c.unicode() < 0x20 || c.unicode() == 0x7F || proibidos.contains(c) ? u'_' : c;
    // Trims the ends and makes each run of blanks one space: "a   b " becomes "a b".
    arquivo = arquivo.simplified();
    // Two dots in a row read as the folder above to many a tool.
    while (arquivo.contains(QStringLiteral("..")))
        arquivo.replace(QStringLiteral(".."), QStringLiteral("."));
    // Dots and blanks at the start go: ". .x" becomes "x".
    while (!arquivo.isEmpty() && (arquivo.front() == u'.' || arquivo.front() == u' '))
        arquivo.remove(0, 1);
    while (!arquivo.isEmpty() && (arquivo.back() == u'.' || arquivo.back() == u' '))
        arquivo.chop(1);
    // The names of devices on Windows, with or without an extension, are no files there.
    static const QRegularExpression reservado(
        QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // "nul.txt" becomes "_nul.txt", while "console" stays as it is, since the pattern must match
    // the whole name.
    if (reservado.match(arquivo).hasMatch())
        arquivo.prepend(u'_');
    // Room for the extension within the 255 units most file systems allow, in any encoding.
    constexpr int tamanhoMaximo = 100;
    // 100 UTF-16 units: a name of 130 keeps its first 100.
    if (arquivo.size() > tamanhoMaximo) {
        arquivo.truncate(tamanhoMaximo);
        // Not half of a character outside the basic plane.
        if (arquivo.back().isHighSurrogate())
            arquivo.chop(1);
        // The cut can leave a dot or blank at the end, which the trim above no longer sees.
        while (!arquivo.isEmpty() && (arquivo.back() == u'.' || arquivo.back() == u' '))
            arquivo.chop(1);
    }
    // A name that leaves nothing, such as "" or "...", gives "verificacao".
    return arquivo.isEmpty() ? QStringLiteral("verificacao") : arquivo;
}
