/*
 * Turns a run's outcomes into tabela, csv or jsonl text on a QIODevice, in one of three groupings,
 * and reads such a text back to find the databases that failed. adicionar is called as databases
 * end. Grouped by result, it files each value in FGrupos and records the database's name under
 * that group's number in FBasesDoGrupo. For jsonl grouped by database, it writes each database's
 * object at once. concluir then writes what is left, reading the run as it stands at that moment.
 * Every write goes through escrever or escreverBytes, which throw EZamErro on a short write.
 */
#include "execucao/formatosSaida.h"

#include "execucao/gravadorRegistros.h"
#include "platform/erros.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

TGravadorResultados::TGravadorResultados(TFormatoSaida formato, TAgrupamentoSaida agrupamento,
                                         QIODevice &destino)
    : FFormato(formato)
    , FAgrupamento(agrupamento)
    , FDestino(destino)
{
}

QString TGravadorResultados::campoCsv(const QString &texto)
{
    // Quoting is needed only for the separator, a quote or a line break, so a text such as abc
    // goes out unchanged.
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString citado = texto;
    // Inner quotes are doubled inside the surrounding quotes, so a"b becomes "a""b".
    citado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + citado + u'"';
}

void TGravadorResultados::escrever(const QString &texto)
{
    escreverBytes(texto.toUtf8());
}

void TGravadorResultados::escreverBytes(const QByteArray &bytes)
{
    // A write of fewer bytes than were given counts as a failure and throws with the device's own
    // message.
    if (FDestino.write(bytes) != bytes.size())
        throw EZamErro(FDestino.errorString());
}

void TGravadorResultados::adicionar(const TExecucao &execucao, const std::vector<int> &posicoes)
{
    for (const int posicao : posicoes) {
        const TResultadoBase &resultado = execucao.resultados()[std::size_t(posicao)];
        // Only these two cases act here; tabela and csv grouped by database, and every format
        // grouped by difference, are written in concluir.
        if (FAgrupamento == TAgrupamentoSaida::Resultado) {
            TAgrupamentoResultado::paraCadaValor(resultado, [&](const QString &valor) {
                // When the group number equals FBasesDoGrupo's size, an empty list is appended
                // first, so the name at the next line lands under that number.
                const std::size_t grupo = std::size_t(FGrupos.contar(valor));
                if (grupo == FBasesDoGrupo.size())
                    FBasesDoGrupo.emplace_back();
                FBasesDoGrupo[grupo] << resultado.nome;
            });
        } else if (FFormato == TFormatoSaida::Jsonl && FAgrupamento == TAgrupamentoSaida::Base) {
            jsonDaBase(resultado);
        }
    }
}

namespace {

// A JSON value as it stands inside a compact document.
QByteArray jsonCompacto(const QJsonArray &valores)
{
    return QJsonDocument(valores).toJson(QJsonDocument::Compact);
}

} // namespace

// The object of linhaJson, written a row at a time so that a result of any size is never
// whole in memory: the keys stand in QJsonObject's order (base, campos, erro, linhas, ms),
// so what comes before "linhas" is that object without them, and what comes after is "ms".
void TGravadorResultados::jsonDaBase(const TResultadoBase &resultado)
{
    QJsonObject antes;
    antes.insert(QStringLiteral("base"), resultado.nome);
    antes.insert(QStringLiteral("campos"), QJsonArray::fromStringList(resultado.campos));
    // The "erro" key appears only for a failed database, so its presence alone marks a failure;
    // basesQueFalharam relies on this.
    if (resultado.falhou())
        antes.insert(QStringLiteral("erro"), resultado.erro);
    QByteArray inicio = QJsonDocument(antes).toJson(QJsonDocument::Compact);
    // Drops the closing brace of the compact object, so that {"base":"a","campos":["x"]} becomes
    // {"base":"a","campos":["x"] and the rows array can follow after a comma.
    inicio.chop(1);
    escreverBytes(inicio + ",\"linhas\":[");
    bool primeira = true;
    resultado.paraCadaLinha([&](const QStringList &linha) {
        QJsonArray valores;
        for (const QString &valor : linha)
            valores.append(valor.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(valor));
        // A comma goes before every row except the first, so the array stays valid however many
        // rows are streamed.
        escreverBytes(primeira ? jsonCompacto(valores) : ',' + jsonCompacto(valores));
        primeira = false;
    });
    const QByteArray fim = QJsonDocument(QJsonObject{{QStringLiteral("ms"), resultado.ms}})
                               .toJson(QJsonDocument::Compact);
    // mid(1) drops the opening brace of {"ms":12}, giving ],"ms":12} plus a line break, which
    // closes both the rows array and the object.
    escreverBytes("]," + fim.mid(1) + '\n');
}

void TGravadorResultados::concluir(const TExecucao &execucao)
{
    if (FAgrupamento == TAgrupamentoSaida::Resultado)
        concluirPorResultado();
    else if (FAgrupamento == TAgrupamentoSaida::Diferenca)
        concluirPorDiferenca(execucao);
    else
        concluirPorBase(execucao);
}

void TGravadorResultados::concluirPorBase(const TExecucao &execucao)
{
    // jsonl went as the databases ended.
    if (FFormato == TFormatoSaida::Jsonl)
        return;
    // Written at the end, so in the catalogue's order rather than in the order of answer.
    std::vector<std::reference_wrapper<const TResultadoBase>> concluidas;
    // Walks resultados() rather than ordemDeChegada(), which gives the catalogue's order, and
    // skips databases that have not ended.
    for (const TResultadoBase &r : execucao.resultados()) {
        if (execucao.concluida(r.indice))
            concluidas.push_back(r);
    }
    if (FFormato == TFormatoSaida::Csv) {
        QStringList campos;
        for (const TResultadoBase &r : concluidas) {
            // The header takes its fields from the first ended database that neither failed nor
            // came back without fields; when there is none, the header is just base;erro.
            if (!r.falhou() && !r.campos.isEmpty()) {
                campos = r.campos;
                break;
            }
        }
        escrever(linhaCsv(QStringList{QStringLiteral("base")} + campos +
                          QStringList{QStringLiteral("erro")}));
        for (const TResultadoBase &r : concluidas) {
            if (r.falhou()) {
                QStringList linha{r.nome};
                // A failed database gets one row: blank field columns, then its message in the
                // last column.
                for (qsizetype i = 0; i < campos.size(); ++i)
                    linha << QString();
                escrever(linhaCsv(linha << r.erro));
                continue;
            }
            r.paraCadaLinha([&](const QStringList &valores) {
                QStringList linha{r.nome};
                for (qsizetype i = 0; i < campos.size(); ++i)
                    linha << valores.value(i);
                // The empty last column marks a result row; basesQueFalharam treats a non-empty
                // one as a failure.
                escrever(linhaCsv(linha << QString()));
            });
        }
    } else if (FFormato == TFormatoSaida::Tabela) {
        for (const TResultadoBase &r : concluidas) {
            if (r.falhou()) {
                escrever(QStringLiteral("%1: FALHOU\n  %2\n\n")
                             .arg(r.nome, QString(r.erro).replace(u'\n', QStringLiteral("\n  "))));
                continue;
            }
            escrever(QStringLiteral("%1: %2, %3 ms\n")
                         .arg(r.nome, contagem(r.quantasLinhas(), QStringLiteral("linha"),
                                               QStringLiteral("linhas")))
                         .arg(r.ms));
            // Twice over the rows, the widths first, rather than the table whole in memory.
            std::vector<qsizetype> larguras;
            // The widths start from the field names, so the header fits as well as every row.
            alargarColunas(larguras, r.campos);
            r.paraCadaLinha([&](const QStringList &linha) { alargarColunas(larguras, linha); });
            escrever(linhaAlinhada(r.campos, larguras));
            r.paraCadaLinha(
                [&](const QStringList &linha) { escrever(linhaAlinhada(linha, larguras)); });
            escrever(QStringLiteral("\n"));
        }
    }
}

void TGravadorResultados::concluirPorResultado()
{
    // Only csv has a header line here; tabela and jsonl start directly with the groups.
    if (FFormato == TFormatoSaida::Csv)
        escrever(linhaCsv(
            {QStringLiteral("valor"), QStringLiteral("contagem"), QStringLiteral("base")}));
    // g is the same group number that adicionar used to index FBasesDoGrupo.
    for (const int g : FGrupos.emOrdem()) {
        const QString &valor = FGrupos.cabecalho(g);
        const QStringList &bases = FBasesDoGrupo[std::size_t(g)];
        // The count is the number of names filed under the value; csv repeats it on every line of
        // that value.
        const QString contagem = QString::number(bases.size());
        switch (FFormato) {
        case TFormatoSaida::Csv:
            for (const QString &base : bases)
                escrever(linhaCsv({valor, contagem, base}));
            break;
        case TFormatoSaida::Jsonl: {
            QJsonObject objeto;
            objeto.insert(QStringLiteral("valor"), valor);
            objeto.insert(QStringLiteral("contagem"), qint64(bases.size()));
            objeto.insert(QStringLiteral("bases"), QJsonArray::fromStringList(bases));
            escrever(linhaJson(objeto));
            break;
        }
        case TFormatoSaida::Tabela:
            escrever(QStringLiteral("%1 (%2)\n").arg(valor, contagem));
            for (const QString &base : bases)
                escrever(QStringLiteral("  ") + base + u'\n');
            break;
        }
    }
}

void TGravadorResultados::concluirPorDiferenca(const TExecucao &execucao)
{
    // A database that has not ended stands in no group.
    const std::vector<TResultadoBase> &porPosicao = execucao.resultados();
    const TDiferencas diferencas = agruparPorDiferenca(porPosicao, FOpcoesDiferenca);
    // Kept for avisoDiferenca(), so the caller can show it after concluir.
    FAvisoDiferenca = diferencas.avisoReferencia;
    const int modelo = diferencas.grupoModelo();
    const QStringList cabecalho{QStringLiteral("base"),      QStringLiteral("grupo"),
                                QStringLiteral("tamanho"),   QStringLiteral("situacao"),
                                QStringLiteral("descricao"), QStringLiteral("erro")};
    // The header row starts the table, which is filled and used only for tabela.
    std::vector<QStringList> tabela{cabecalho};
    if (FFormato == TFormatoSaida::Csv)
        escrever(linhaCsv(cabecalho));
    for (int g = 0; g < int(diferencas.grupos.size()); ++g) {
        const TGrupoDiferenca &grupo = diferencas.grupos[std::size_t(g)];
        // A failed group is "erro", the model's group "igual", and any other group "difere".
        const QString situacao = grupo.falhou() ? QStringLiteral("erro")
                                 : grupo.modelo ? QStringLiteral("igual")
                                                : QStringLiteral("difere");
        for (const int i : grupo.bases) {
            const TResultadoBase &r = porPosicao[std::size_t(i)];
            const QStringList linha{r.nome,
                                    QString::number(g + 1),
                                    QString::number(grupo.bases.size()),
                                    situacao,
                                    grupo.falhou() ? QString() : grupo.descricao(),
                                    r.erro};
            if (FFormato == TFormatoSaida::Csv) {
                escrever(linhaCsv(linha));
            } else if (FFormato == TFormatoSaida::Tabela) {
                QStringList umaLinha = linha;
                // The last column is the error; its line breaks become " — " so that each database
                // stays on one table line.
                umaLinha.last().replace(u'\n', QStringLiteral(" — "));
                tabela.push_back(umaLinha);
            } else {
                QJsonObject objeto;
                objeto.insert(QStringLiteral("base"), r.nome);
                objeto.insert(QStringLiteral("grupo"), g + 1);
                objeto.insert(QStringLiteral("tamanho"), qint64(grupo.bases.size()));
                objeto.insert(QStringLiteral("situacao"), situacao);
                // A failed group's object carries its erro. A differing group's object carries the
                // description, fields and differing rows. The model's group gets only base, grupo,
                // tamanho and situacao.
                if (grupo.falhou()) {
                    objeto.insert(QStringLiteral("erro"), r.erro);
                } else if (!grupo.modelo) {
                    objeto.insert(QStringLiteral("descricao"), grupo.descricao());
                    objeto.insert(QStringLiteral("campos"), QJsonArray::fromStringList(r.campos));
                    // The rows against the first database of the model's group.
                    const std::vector<TLinhaDiferente> linhas =
                        modelo < 0
                            ? std::vector<TLinhaDiferente>()
                            : linhasDiferentes(
                                  r, porPosicao[std::size_t(
                                         diferencas.grupos[std::size_t(modelo)].bases.front())]);
                    // The same list is split into two arrays by each row's aMais flag.
                    objeto.insert(QStringLiteral("a_mais"), jsonDasLinhas(linhas, true));
                    objeto.insert(QStringLiteral("a_menos"), jsonDasLinhas(linhas, false));
                }
                escrever(linhaJson(objeto));
            }
        }
    }
    if (FFormato == TFormatoSaida::Tabela)
        escrever(tabelaAlinhada(tabela));
}

namespace {

// The records of a csv text with ";" as separator (RFC 4180).
QList<QStringList> lerCsv(const QString &texto)
{
    // A small state machine: while citado is true, a separator or a line break is part of the
    // field.
    QList<QStringList> linhas;
    QStringList linha;
    QString campo;
    bool citado = false;
    const auto fecharLinha = [&]() {
        linha << campo;
        campo.clear();
        linhas << linha;
        linha.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (citado) {
            // A doubled quote inside quotes gives one literal quote, and the second one is
            // skipped.
            if (c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (c == u'"') {
                // A quote closes the quoted part; any characters after it are appended to the same
                // field.
                citado = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            // A quote outside quotes opens quoting wherever it appears in the field.
            citado = true;
        } else if (c == u';') {
            linha << campo;
            campo.clear();
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one break, and a lone CR or LF also ends a record; a blank line
            // gives a record with one empty field.
            if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
                ++i;
            fecharLinha();
        } else {
            campo += c;
        }
    }
    // Text that does not end with a line break still yields its last record; text that does end
    // with one adds no extra empty record.
    if (!campo.isEmpty() || !linha.isEmpty())
        fecharLinha();
    return linhas;
}

} // namespace

QStringList basesQueFalharam(const QString &saidaAnterior)
{
    QString texto = saidaAnterior;
    // A leading UTF-8 byte order mark (U+FEFF) is dropped, so that the first "{" or "base" is
    // found.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    QStringList bases;
    // Text that begins with "{" is read as jsonl; anything else has to be a csv grouped by
    // database.
    if (texto.trimmed().startsWith(u'{')) {
        for (const QString &linha : texto.split(u'\n', Qt::SkipEmptyParts)) {
            QJsonParseError erro;
            const QJsonObject objeto = QJsonDocument::fromJson(linha.toUtf8(), &erro).object();
            // Any non-empty line that is not a JSON object with "base" rejects the whole file; the
            // message quotes at most 80 characters of that line.
            if (erro.error != QJsonParseError::NoError || !objeto.contains(QStringLiteral("base")))
                throw EZamErro(
                    QStringLiteral("Linha que não é de uma saída jsonl: %1").arg(linha.left(80)));
            // Only the presence of "erro" is checked, whatever its value.
            if (objeto.contains(QStringLiteral("erro")))
                bases << objeto.value(QStringLiteral("base")).toString();
        }
        return bases;
    }
    const QList<QStringList> linhas = lerCsv(texto);
    // The header has to start with "base" and end with "erro", as concluirPorBase writes it for
    // csv.
    if (linhas.isEmpty() || linhas.front().value(0) != u"base" ||
        linhas.front().constLast() != u"erro")
        throw EZamErro(QStringLiteral("O arquivo não é uma saída jsonl nem csv agrupada por base "
                                      "(cabeçalho \"base;...;erro\")."));
    // The error column is found from the header's last position, so it works with any number of
    // fields in between.
    const qsizetype colunaErro = linhas.front().size() - 1;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        // Each name is listed once, and only from rows whose error column is not empty.
        if (!linhas[i].value(colunaErro).isEmpty() && !bases.contains(linhas[i].value(0)))
            bases << linhas[i].value(0);
    }
    return bases;
}
