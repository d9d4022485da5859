#pragma once

// "F3 | Transmitir" on the fiscal test shop against the simulated authority over TLS with the
// test certificate, for the transmission's tests: the payment forms of every kind, the PIX account,
// the DANFE to a recording preview, saved NF-e made as rows or through the wizard's logic, and the
// readers of the sale's columns, its cash and bank rows, the numbering and the authority's ledger.

#include <memory>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "fiscal/emissao/TTransmissaoNFe.h"
#include "platform/db/ConnectionParams.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TAutoridadeSimulada.h"

class TransmissaoNFeTeste : public VendasFiscaisTeste
{
protected:
    using C = VendasFiscaisTeste::Colunas;
    using Fim = TFimTransmissao;
    using A = TAutoridadeSimulada;

    void SetUp() override;

    // A saved NF-e of two units at 10,00 paid by `tipo`, not numbered, not yet validated.
    int venda(const QString& tipo, const C& extra = {});
    Fim transmitir(int codigo, bool internet = true);
    QString coluna(int codigo, const QString& nome);
    // The sale's columns that tell its state: "STATUS|code|transmitted|number".
    QString estado(int codigo);
    // The sale's cash movements as "species|type|credit|history|caixa or outro".
    QStringList caixaDaVenda(int codigo);
    QStringList bancoDaVenda(int codigo);
    int sequencia();
    // The messages shown, without the user's name the message service puts before them.
    QStringList mostradas();
    bool mostrou(const QString& trecho);
    // The company's mail through `servidor` (its user "nfe@loja.com.br", password "segredo") and
    // the customer's address "cliente@exemplo.com.br".
    void configurarEmail(LocalSmtpServer& servidor);
    // The authority's documents of the shop numbered n.
    QList<A::TDocumento> doNumero(int n);
    // "STATUS|code|cash movements" read on an attachment of its own (the program's is closed).
    QString estadoNoBanco(const ConnectionParams& params, int v);

    RecordingPreviewer previa;
    std::unique_ptr<A> autoridade;
    int produtoVenda = 0;
    int contaPix = 0;
    QMap<QString, int> formas;
};
