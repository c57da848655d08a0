#pragma once

#include "execucao/diferencas.h"
#include "execucao/formatosSaida.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

// The pieces every output format is made of.

// A csv line: the fields quoted where needed, ';' apart, CR LF at the end.
QString linhaCsv(const QStringList &campos);
// A JSON object in one line, with its line break.
QString linhaJson(const QJsonObject &objeto);
// Columns padded to their widest text, two blanks apart, each line indented by two.
QString tabelaAlinhada(const std::vector<QStringList> &linhas);
// The same a line at a time: the widths grown by each line, then each line padded to them.
void alargarColunas(std::vector<qsizetype> &larguras, const QStringList &linha);
QString linhaAlinhada(const QStringList &linha, const std::vector<qsizetype> &larguras);
// The rows of one kind (a mais or a menos) as a JSON array of arrays, null for a NULL.
QJsonArray jsonDasLinhas(const std::vector<TLinhaDiferente> &linhas, bool aMais);

// Writes records of named fields in one of the formats: csv with a header line, one JSON
// object per record (a field left empty is left out; extra keys added), or an aligned table
// with the header on top (line breaks in a value shown as " — "). csv and jsonl go out as
// they are added; the table at the end. A write that the destination refuses throws
// EZamErro with its errorString().
class TGravadorRegistros
{
public:
    TGravadorRegistros(TFormatoSaida formato, QIODevice &destino, const QStringList &cabecalho);

    void adicionar(const QStringList &valores, const QJsonObject &extra = {});
    void concluir();

private:
    void escrever(const QString &texto);

    TFormatoSaida FFormato;
    QIODevice &FDestino;
    QStringList FCabecalho;
    std::vector<QStringList> FTabela;
    bool FCabecalhoEscrito = false;
};
