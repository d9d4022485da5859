#pragma once

// The words stored in the fiscal columns of a sale row (VENDAS). Every fiscal document is a sale
// row, and the lists, the cash book, the dashboard and the reports agree only when every writer
// uses these exact texts: the database text is the contract, so they stay plain texts (no enum)
// and a grep for a constant finds every writer and reader. Texts are UTF-8.

namespace VocabularioVenda {

// TIPO_NF: who issued the row.
namespace TipoNF {
inline constexpr char NFE[] = "NFE";   // NF-e wizard
inline constexpr char NFCE[] = "NFCE"; // fiscal point of sale
inline constexpr char PDV[] = "PDV";   // non-fiscal point of sale
inline constexpr char SAT[] = "SAT";   // listed by the point-of-sale list only; never issued
} // namespace TipoNF

// MODELO and SERIE.
namespace Modelo {
inline constexpr char NFE[] = "55";
inline constexpr char NFCE[] = "65"; // NFC-e and voided NFC-e numbers
inline constexpr char PDV[] = "PDV"; // non-fiscal sale
} // namespace Modelo
inline constexpr char SeriePDV[] = "PDV";

// CUPOM: 'SIM' on point-of-sale sales, 'NAO' on NF-e. FINALIDADE of a new NF-e.
namespace Cupom {
inline constexpr char SIM[] = "SIM";
inline constexpr char NAO[] = "NAO";
} // namespace Cupom
inline constexpr char FinalidadeNormal[] = "0";

// STATUS. What a row with them is (holds its order, counts, prints, waits for its closing, its
// money or its refund) is decided once, by the sale's situation (core/TSituacaoVenda and the
// database's VIEW_VENDAS_SITUACAO, from the same table); VIEW_VENDAS_VIGENTES, which every figure
// reads, is its sales in force. A cancellation, by any path, sets both OPERACAO and STATUS to
// CANCELADO.
namespace Status {
inline constexpr char ABERTO[] = "ABERTO";           // new sale; NFC-e not authorised
inline constexpr char TRANSMITIDO[] = "TRANSMITIDO"; // NFC-e or NF-e authorised
inline constexpr char CONTIGENCIA[] = "CONTIGENCIA"; // issued off-line / in contingency; spelled so
inline constexpr char FATURADO[] = "FATURADO";       // non-fiscal sale concluded
inline constexpr char FECHADO[] = "FECHADO";         // closed by SPNFE_PROCESSAR 'FECHAR'
inline constexpr char CANCELADO[] = "CANCELADO";
inline constexpr char SIM[] = "SIM"; // after a successful resend from the NFC-e lists
inline constexpr char NAO[] = "NAO"; // back-office resend before its outcome is known
// A sale the cashier gave up whose NFC-e the authority denied: kept, its stock returned.
inline constexpr char DENEGADO[] = "DENEGADO";
// A sale the cashier gave up whose NFC-e the authority could not be asked about: kept with its
// document, out of the terminal's open sales, until the lists settle it with the same query.
inline constexpr char AGUARDANDO_SEFAZ[] = "AGUARDANDO_SEFAZ";
} // namespace Status

// OPERACAO.
namespace Operacao {
inline constexpr char SAIDA[] = "SAIDA";
inline constexpr char CANCELADO[] = "CANCELADO";
} // namespace Operacao

// NFE_TRANSMITIDO: not a plain flag.
namespace Transmitido {
inline constexpr char NAO[] = "NAO";
inline constexpr char SIM[] = "SIM";
inline constexpr char OFFLINE[] = "OFFLINE"; // issued in contingency, not yet sent
} // namespace Transmitido

// The 'SIM'/'NAO' flags NFE_VALIDADO, NFE_ASSINADO, NFE_NFECANCELADA and NFE_APROVADA.
inline constexpr char Sim[] = "SIM";
inline constexpr char Nao[] = "NAO";

// NFE_SITUACAOCODIGO (the text of the code). Other authority codes are stored as their number.
namespace SituacaoCodigo {
inline constexpr char VendaAberta[] = "A";          // open point-of-sale sale
inline constexpr char NFeAberta[] = "1";            // open NF-e
inline constexpr char Autorizada[] = "100";
inline constexpr char AutorizadaForaPrazo[] = "150";
inline constexpr char Denegada[] = "110";
inline constexpr char DenegadaEmitente[] = "301";
inline constexpr char DenegadaDestinatario[] = "302";
inline constexpr char SemProtocolo[] = "0";         // NFC-e off-line or NF-e in contingency
inline constexpr char Cancelada[] = "3";
inline constexpr char DuplicidadeNFe[] = "4";       // tab code of the NF-e list only
inline constexpr char InutilizadaNFe[] = "5";       // tab code of the NF-e list only
inline constexpr char ContingenciaNFe[] = "7";      // NF-e issued in contingency, to transmit later
inline constexpr char InutilizadaNFCe[] = "I";      // voided NFC-e number
// NFC-e written ahead of its sending, no answer written yet ('G'); the counter's attempts ended
// on a duplicate it could not resolve ('D').
inline constexpr char Duplicidade[] = "D";
inline constexpr char Gravada[] = "G";
} // namespace SituacaoCodigo

// NFE_SITUACAOSEFAZ after a cancellation (otherwise the authority's xMotivo).
namespace SituacaoSefaz {
inline constexpr char Cancelado[] = "CANCELADO";                   // NFC-e or non-fiscal sale
inline constexpr char CanceladaNaSefaz[] = "Cancelada na SEFAZ";   // NF-e
} // namespace SituacaoSefaz

// NFE_CHAVEACESSO of a row that records a voided number.
inline constexpr char ChaveNaoGerada[] = "CHAVE NÃO GERADA";

// CANCELAMENTO_CODIGORETORNO of a registered cancellation.
inline constexpr int CancelamentoRegistrado = 135;

// ACAO of SPNFE_PROCESSAR.
namespace AcaoProcessar {
inline constexpr char FECHAR[] = "FECHAR";
inline constexpr char CANCELAR[] = "CANCELAR";
inline constexpr char ABRIR[] = "ABRIR";
} // namespace AcaoProcessar

} // namespace VocabularioVenda
