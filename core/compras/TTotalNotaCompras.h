#pragma once

// The purchases older versions imported hold their products' sum in COMPRAS.TOTAL_NF, while the
// income statement, the charts and the lists read it as the purchase's value. Once the schema
// has the column TOTAL_NF_NOTA (upgrade 091), a start looks at the purchases not given their
// invoice's value yet (TOTAL_NF_NOTA NULL): the invoice's value (vNF) read from its archived XML
// under this computer's "ENTRADA" becomes TOTAL_NF ('SIM'); a purchase without an access key keeps
// its total ('NAO'); one whose copy this computer lacks stays NULL, read as its products' sum,
// until the computer that imported it (several share a server database, each with its own data
// root) starts. Each purchase is written by one statement of its own that finds it still NULL, so
// a start killed half-way goes on at the next one, two computers starting together never write
// one row twice, and a second run changes nothing.

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "platform/money/Currency.h"

class Connection;

// An open "FRETE-<n>" payable an import before upgrade 091 wrote while the supplier's instalments
// already carried the freight: the purchase's instalments sum to its invoice's value (vNF, which
// holds the freight), so paying it pays the freight twice. Never changed by the program: named to
// the user at start and asked about before it is paid; the purchase window's key deletes it.
struct TFreteDobrado
{
    int CODIGO = 0;     // FIN_CTAPAGAR.CODIGO
    QString DOCUMENTO;  // "FRETE-<n>"
    int IDCOMPRA = 0;
    QString NOTAFISCAL;
    Currency VALOR;
    // Its purchase's company: named to the user, since the start-up runs before one is chosen.
    int EMPRESA = 0;
    QString NOME_EMPRESA;  // CONFIG_EMPRESAS.RAZAO_SOCIAL
};

// An open payable of a purchase its supplier cancelled that is neither refused at settlement
// (CANCELADA_FORNECEDOR 'SIM') nor kept by the shop (MANTIDA_FORNECEDOR 'SIM', upgrade 110): an
// older version reopened it by reversing its payment after the cancellation, or kept it before it
// could say so. Never changed by the program: named to the user at start and asked about before it
// is paid; the purchase window's keys keep it or delete the purchase with it.
struct TParcelaReaberta
{
    int CODIGO = 0;     // FIN_CTAPAGAR.CODIGO
    QString DOCUMENTO;
    int IDCOMPRA = 0;
    QString NOTAFISCAL;
    Currency VALOR;
    // Its purchase's company: named to the user, since the start-up runs before one is chosen.
    int EMPRESA = 0;
    QString NOME_EMPRESA;  // CONFIG_EMPRESAS.RAZAO_SOCIAL
};

class TTotalNotaCompras
{
public:
    // The purchase window's key that keeps a cancelled purchase's payables payable.
    static constexpr const char* TeclaManterParcelas = "Manter Parcelas";
    // Those payables of every company (ATitulo 0), or that one payable, by code.
    [[nodiscard]] static QList<TParcelaReaberta> ParcelasReabertas(Connection& AConexao, int ATitulo = 0);
    // What the user is told of them: each named with its purchase, and the keys that decide.
    [[nodiscard]] static QString MensagemParcelasReabertas(const QList<TParcelaReaberta>& AParcelas);

    // The purchase window's key that deletes a doubled freight payable (nothing paid, nothing
    // counted).
    static constexpr const char* TeclaExcluirFreteDobrado = "Excluir Frete em Dobro";

    // The open doubled freight payables of every company (ATitulo 0) or that one payable, by code.
    [[nodiscard]] static QList<TFreteDobrado> FretesDobrados(Connection& AConexao, int ATitulo = 0);
    // What the user is told of them: each named with its purchase and value.
    [[nodiscard]] static QString MensagemFretesDobrados(const QList<TFreteDobrado>& AFretes);

    // The pass above; the number of purchases given their invoice's value. Database failures
    // raise (a row another computer writes at the same time is left to it); a file that cannot be
    // read leaves its purchase as it is.
    static int AtualizarAntigas(Connection& AConexao, const QString& APastaEntrada);

    // The files of supplier invoices under the folder, by their access key: "<key>-procNFe.xml"
    // (the import's copy) before "<key>-nfe.xml" (a document the distribution handed out).
    [[nodiscard]] static QHash<QString, QString> ArquivosPorChave(const QString& APastaEntrada);
    // The invoice's value of the NF-e in the file when its access key is AChave.
    [[nodiscard]] static std::optional<Currency> ValorDaNota(const QString& AArquivo, const QString& AChave);
};
