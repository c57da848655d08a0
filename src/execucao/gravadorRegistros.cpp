/*
 * Builds the pieces the output formats share: csv and JSON lines, aligned columns, and JSON arrays
 * of differing rows. It also holds TGravadorRegistros, which writes records of named fields with
 * those pieces. csv and jsonl records go to the device as they are added. The table is gathered in
 * FTabela, header first, and written only by concluir.
 */
#include "execucao/gravadorRegistros.h"

#include "platform/erros.h"

#include <QJsonDocument>
#include <algorithm>

QString linhaCsv(const QStringList &campos)
{
    QStringList citados;
    citados.reserve(campos.size());
    for (const QString &campo : campos)
        citados << TGravadorResultados::campoCsv(campo);
    // Every line ends in CR LF, as RFC 4180 asks.
    return citados.join(u';') + QStringLiteral("\r\n");
}

QString linhaJson(const QJsonObject &objeto)
{
    return QString::fromUtf8(QJsonDocument(objeto).toJson(QJsonDocument::Compact)) + u'\n';
}

void alargarColunas(std::vector<qsizetype> &larguras, const QStringList &linha)
{
    // Widths only grow. A longer line extends the vector with zeros, and a shorter one leaves the
    // widths of the remaining columns as they were.
    larguras.resize(std::max<std::size_t>(larguras.size(), std::size_t(linha.size())));
    for (qsizetype i = 0; i < linha.size(); ++i)
        larguras[std::size_t(i)] = std::max(larguras[std::size_t(i)], linha[i].size());
}

QString linhaAlinhada(const QStringList &linha, const std::vector<qsizetype> &larguras)
{
    QString atual;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (i > 0)
            atual += QStringLiteral("  ");
        // The last column is not padded. With widths {3,5}, the line {"a","b"} becomes "a" padded
        // to "a  ", then two blanks, then "b", that is "a    b", indented by two more.
        atual += i + 1 < linha.size() ? linha[i].leftJustified(larguras[std::size_t(i)]) : linha[i];
    }
    // An empty last column would leave the padding of the one before it.
    while (atual.endsWith(u' '))
        atual.chop(1);
    return QStringLiteral("  ") + atual + u'\n';
}

QString tabelaAlinhada(const std::vector<QStringList> &linhas)
{
    std::vector<qsizetype> larguras;
    for (const QStringList &linha : linhas)
        alargarColunas(larguras, linha);
    QString texto;
    for (const QStringList &linha : linhas)
        texto += linhaAlinhada(linha, larguras);
    return texto;
}

QJsonArray jsonDasLinhas(const std::vector<TLinhaDiferente> &linhas, bool aMais)
{
    QJsonArray json;
    for (const TLinhaDiferente &linha : linhas) {
        // Keeps only the rows whose aMais matches the kind asked for.
        if (linha.aMais != aMais)
            continue;
        QJsonArray valores;
        for (const QString &valor : linha.valores)
            valores.append(valor.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(valor));
        json.append(valores);
    }
    return json;
}

TGravadorRegistros::TGravadorRegistros(TFormatoSaida formato, QIODevice &destino,
                                       const QStringList &cabecalho)
    : FFormato(formato)
    , FDestino(destino)
    , FCabecalho(cabecalho)
{
    // The header is the table's first row, so the widths count it too.
    if (FFormato == TFormatoSaida::Tabela)
        FTabela.push_back(cabecalho);
}

void TGravadorRegistros::escrever(const QString &texto)
{
    const QByteArray bytes = texto.toUtf8();
    if (FDestino.write(bytes) != bytes.size())
        throw EZamErro(FDestino.errorString());
}

void TGravadorRegistros::adicionar(const QStringList &valores, const QJsonObject &extra)
{
    switch (FFormato) {
    case TFormatoSaida::Csv:
        // The header goes out just before the first record; concluir writes it if no record came,
        // so an empty csv still has its header.
        if (!FCabecalhoEscrito)
            escrever(linhaCsv(FCabecalho));
        FCabecalhoEscrito = true;
        escrever(linhaCsv(valores));
        break;
    case TFormatoSaida::Jsonl: {
        QJsonObject objeto;
        for (qsizetype i = 0; i < FCabecalho.size(); ++i) {
            // Both a NULL and an empty text are left out of the object, and values beyond the
            // header are ignored.
            if (!valores.value(i).isEmpty())
                objeto.insert(FCabecalho[i], valores[i]);
        }
        // Extra keys are inserted after the fields, so an extra key with a field's name replaces
        // that field.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            objeto.insert(it.key(), it.value());
        escrever(linhaJson(objeto));
        break;
    }
    case TFormatoSaida::Tabela: {
        QStringList linha = valores;
        for (QString &valor : linha)
            valor.replace(u'\n', QStringLiteral(" — "));
        FTabela.push_back(linha);
        break;
    }
    }
}

void TGravadorRegistros::concluir()
{
    if (FFormato == TFormatoSaida::Csv && !FCabecalhoEscrito)
        escrever(linhaCsv(FCabecalho));
    FCabecalhoEscrito = true;
    if (FFormato == TFormatoSaida::Tabela)
        escrever(tabelaAlinhada(FTabela));
}
