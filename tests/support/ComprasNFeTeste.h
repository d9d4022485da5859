#pragma once

// Suppliers' NF-e as the shop receives them, for the tests of the purchase entry: addressed to
// the fiscal test shop (TLojaFiscalTeste: CNPJ TestPki::CNPJ, IE "111222333444"), issued by the
// test PKI's supplier (TestPki::CNPJ_FORNECEDOR), signed with its certificate and wrapped in an
// nfeProc with an authorisation protocol. Each field the import reads can be set; the defaults
// make a one-item purchase. CompraCompletaTeste() is the full one: the CFOPs of the entry table,
// a lot, a Simples item, freight with a carrier and three instalments.
//
//     TCompraNFeTeste compra = CompraCompletaTeste();
//     compra.nNF = 77;
//     const QByteArray xml = CompraNFeTeste(compra);
//
// Signing costs an RSA signature per call: build what a test needs once (SetUpTestSuite).

#include <QByteArray>
#include <QList>
#include <QString>

#include "tests/support/TestPki.h"

struct TItemCompraTeste
{
    QString cProd = QStringLiteral("FOR-001");
    QString cEAN = QStringLiteral("7891234567895");
    QString xProd = QStringLiteral("CAFÉ TORRADO 500G");
    QString NCM = QStringLiteral("09012100");
    QString CEST;
    QString CFOP = QStringLiteral("5102");
    QString uCom = QStringLiteral("UN");
    QString qCom = QStringLiteral("10.0000");
    QString vUnCom = QStringLiteral("10.0000000000");
    QString vDesc; // '' none
    bool Lote = false;    // a rastro group: "L2026-01", 10, made 2026-01-10, valid to 2027-01-10
    bool Simples = false; // ICMSSN102 (CSOSN, no CST) in place of ICMS00 18%
};

struct TDuplicataTeste
{
    QString nDup;
    QString dVenc; // yyyy-MM-dd
    QString vDup;
};

struct TCompraNFeTeste
{
    // 11 digits: a CPF (a rural producer), written as emit/CPF and "000" + CPF in the key.
    QString CNPJEmitente = QString::fromLatin1(TestPki::CNPJ_FORNECEDOR);
    // '' DhEmiCompraTeste(); the key's year and month stay those of DhEmiCompraTeste.
    QString dhEmi;
    QString xNomeEmitente = QStringLiteral("DISTRIBUIDORA EXEMPLO SÃO PAULO S.A.");
    QString CNPJDestinatario = QString::fromLatin1(TestPki::CNPJ);
    QString IEDestinatario = QStringLiteral("111222333444");
    int nNF = 1234;
    int serie = 1;
    QList<TItemCompraTeste> Itens = {TItemCompraTeste{}};
    QString vFrete = QStringLiteral("0.00");
    // The invoice's other charges, in its totals (vNF = products - discounts + ST + freight +
    // insurance + IPI + other charges).
    QString vST = QStringLiteral("0.00");
    QString vSeg = QStringLiteral("0.00");
    QString vIPI = QStringLiteral("0.00");
    QString vOutro = QStringLiteral("0.00");
    int modFrete = 0;           // 0 the seller contracted the freight, 1 the buyer
    int tpAmb = 1;              // 1 production, 2 homologation (ide and protocol)
    int tpNF = 1;               // 1 the emitter's outgoing note, 0 its entry note
    int finNFe = 1;             // 1 normal, 2 complementary, 3 adjustment, 4 return
    QString CNPJTransportadora; // '' no transporta group
    QList<TDuplicataTeste> Duplicatas;
    TestPki::Titular Assinante = TestPki::Titular::Fornecedor;
    int cStat = 100;         // 0: the signed NFe alone, without protocol
    QString chNFeProtocolo;  // '' the document's key
    QString digValProtocolo; // '' the document's DigestValue
};

// The emission date-time of every purchase fixture ("2026-03-02T10:00:00-03:00").
[[nodiscard]] QString DhEmiCompraTeste();
// The carrier's CNPJ of CompraCompletaTeste.
inline constexpr const char* CNPJTransportadoraTeste = "11444777000161";

// Items with the supplier's CFOPs 5102, 6102, 5405, 6403 and 5949 (the last two Simples and
// with a lot), freight 30.00 by CNPJTransportadoraTeste, instalments 001 to 003.
[[nodiscard]] TCompraNFeTeste CompraCompletaTeste();

// CompraNFeTeste(CompraCompletaTeste()), signed once per test process.
[[nodiscard]] const QByteArray& CompraCompletaAssinadaTeste();

// The access key of the purchase (44 digits).
[[nodiscard]] QString ChaveCompraTeste(const TCompraNFeTeste& compra);
// The NFe element with an empty Signature template, not signed.
[[nodiscard]] QString NFeNaoAssinadaTeste(const TCompraNFeTeste& compra);
// Signed by the program's signer (the assinante's PFX) and wrapped with its protocol.
[[nodiscard]] QByteArray CompraNFeTeste(const TCompraNFeTeste& compra);
// The same signed by the independent tool (xmlsec1 --sign with the assinante's PFX).
[[nodiscard]] QByteArray CompraNFeXmlsecTeste(const TCompraNFeTeste& compra);
// An NFe already signed (with its declaration) wrapped in an nfeProc with the protocol the
// purchase asks for.
[[nodiscard]] QByteArray EmbrulharCompraTeste(const QString& nfeAssinada, const TCompraNFeTeste& compra);
