#pragma once

// What the national distribution service hands out, for the tests of its reader and service:
// docZip texts (gzip, then Base64), retDistDFeInt replies valid against retDistDFeInt_v1.01.xsd,
// and four documents of a batch, each valid against its official schema:
//
// - a resNFe of another supplier (ChaveResumoTeste),
// - a resEvento (a cancellation of that key),
// - a procNFe: the writer's plain NF-e signed with the test PKI's e-CNPJ, with a protocol,
// - a procEventoNFe: a correction letter of the procNFe's key, signed at test time.
//
//     const QString resposta = RetDistDFeIntTeste(138, "Documento(s) localizado(s)", "9", "9",
//         {{"7", "resNFe_v1.01.xsd", DocZipTeste(ResNFeTeste())}});

#include <iosfwd>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/money/TDateTime.h"

// The document gzip-compressed, then Base64-encoded.
[[nodiscard]] QString DocZipTeste(const QByteArray& documento);

struct TDocZipTeste
{
    QString NSU; // written with 15 digits ("7" as "000000000000007")
    QString schema;
    // The element's text as sent (DocZipTeste of a document, or anything a fault needs).
    QString conteudo;
};

// A reply with the given header; with documents, a loteDistDFeInt holding them in order.
[[nodiscard]] QString RetDistDFeIntTeste(int cStat, const QString& xMotivo, const QString& ultNSU,
                                         const QString& maxNSU, const QList<TDocZipTeste>& documentos = {});

// The summaries' supplier and key (another emitter than the test PKI's).
inline constexpr const char* CNPJFornecedorResumoTeste = "12345678000195";
[[nodiscard]] QString ChaveResumoTeste();
[[nodiscard]] QByteArray ResNFeTeste();
[[nodiscard]] QByteArray ResEventoTeste();

// The signed NF-e with a protocol of that status (100 authorised, 101 cancelled, 110 denied, 132
// closed), made once per status and test process. The first call signs with an engine of its own,
// whose end restores the system clock: make it before a test sets the clock.
struct TProcNFeTeste
{
    QByteArray xml; // with its XML declaration
    QString chave;
    TDateTime dhEmi; // as written in the document (local wall-clock time)
};
[[nodiscard]] const TProcNFeTeste& ProcNFeTeste(int cStat = 100);

// The correction letter of ProcNFeTeste's key, signed once per test process.
[[nodiscard]] const QByteArray& ProcEventoNFeTeste();
// Its Id ("ID110110" + key + "01").
[[nodiscard]] QString IdProcEventoNFeTeste();
// A supplier's cancellation (110111) of `chave`, authored by `cnpj` and registered by the
// authority, as the distribution hands it out to the recipient (signed at test time); its Id is
// "ID110111" + chave + "01".
[[nodiscard]] QByteArray ProcCancelamentoNFeTeste(const QString& chave, const QString& cnpj);

// A docZip that makes the whole batch unreadable: an unknown schema, Base64 with a stray character
// or without its last character, damaged or truncated gzip, a document not compressed, one that
// inflates beyond TRetDistDFeInt::LimiteDocumento, decoded documents that are not well-formed or are
// in an encoding the bounds refuse.
struct TDocZipDanificadoTeste
{
    const char* nome;
    QString schema;
    QString (*conteudo)(); // made when the test runs (some need the signed documents)
    QString causa;         // the reader's MsgErro
};
// The cases, for the document sent under that NSU (15 digits).
[[nodiscard]] QList<TDocZipDanificadoTeste> DocZipsDanificadosTeste(const QString& NSU);
void PrintTo(const TDocZipDanificadoTeste& caso, std::ostream* os);

class TDFeSSL;

// A document the engine saved: copied to a folder of the running test under
// PastaSaidaDistribuicao(), it has exactly one XML
// declaration, passes `xmllint --schema` with the official schema file (esquema,
// "resNFe_v1.01.xsd") and, when elementoAssinado names its signed element ("infNFe",
// "infEvento"), passes `xmlsec1 --verify` and the engine's own check (ssl).
void ConferirDocumentoSalvo(const QString& caminho, const QString& esquema, const QString& elementoAssinado,
                            TDFeSSL& ssl);

// Every file under a folder (saved documents included), relative to it, sorted.
[[nodiscard]] QStringList ArquivosSob(const QString& pasta);

// <build>/test-output/distribution, created: requests sent and documents saved by the tests,
// checked again by hand with xmllint and xmlsec1 after ./test.sh.
[[nodiscard]] QString PastaSaidaDistribuicao();
