#pragma once

// What the lists' "Email | F9" mails: the document as F7 prints it. The NF-e list's A4 DANFE and
// the NFC-e lists' DANFCe are each their own list's printer, and a cancelled document goes with
// the cancelled layout and its cancellation event (procEventoNFe, kept on the sale when the
// cancellation was recorded). One whose event the sale does not hold has it asked of the
// authority (its situation query, under the sale's turn) and recorded first, alone; when the
// answer carries none, the mail is refused naming the key that asks again, nothing sent.
//
//     EmailDocumentoFiscal::Enviar(conexao, venda, fis, danfe, tecla); // danfe: the list's printer, set up as F7 sets it

class Connection;
class TFisNFe;
class TFisNFeDANFeRelatorio;

namespace EmailDocumentoFiscal {

// Mails sale AVenda's document (TUtilitarios::EnviarEmailNF, by hand) through ADANFE, the
// engine's printer while it runs (the one before is put back). Raises what the mail raises.
// ATecla is the list's mail key ("Email | F9"), named by the refusal.
void Enviar(Connection& AConexao, int AVenda, TFisNFe& AFisNFe, TFisNFeDANFeRelatorio& ADANFE, const QString& ATecla);

} // namespace EmailDocumentoFiscal
