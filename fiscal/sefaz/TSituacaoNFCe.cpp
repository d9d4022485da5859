/*
 * Reads what the tax authority holds under one NFC-e key. Consultar runs the engine's situation
 * query, either for document 0 of its collection or for the key alone, and turns a thrown failure
 * into an answer. It then maps the code through Ler to a situation, withholding an authorisation
 * whose protocol does not confirm the loaded document. ConsultarGemea derives the on-line twin's
 * key and loads the twin's file when it is present and matches, then asks through Consultar. It
 * clears the engine's collection first, so whatever was loaded before is discarded.
 */
#include "fiscal/sefaz/TSituacaoNFCe.h"

#include <QDir>
#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "nfe/model/util/ChaveAcesso.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/proc/TextoProtocolo.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"

TSituacaoNFCe::TResposta TSituacaoNFCe::Consultar(TFisNFe& ANFe, const QString& AChave)
{
    using S = TSituacao;
    TResposta r;
    // A loaded document decides two things: the key is passed empty so the engine asks about
    // document 0, and the Autorizada case checks that document's confirmation.
    const bool comDocumento = ANFe.NotasFiscais().Count() > 0;
    try {
        (void)ANFe.Consultar(comDocumento ? QString() : AChave);
        r.cStat = ANFe.WebServices().Consulta().cStat;
        r.xMotivo = ANFe.WebServices().Consulta().XMotivo;
    } catch (const std::exception& e) {
        // The code the query left before failing is kept, so a failure that still carried a code
        // is read by the switch like any answer.
        r.cStat = ANFe.WebServices().Consulta().cStat;
        r.xMotivo = TClassificacaoErro::Mensagem(e);
        TGerenciadorLog::LogarSistema(0, QStringLiteral("FISCAL"), QStringLiteral("NFCE"), QStringLiteral("NFCE_CONSULTA"),
                                      r.xMotivo, TNivelLog::nlError);
        // No answer means a time-out exception, or any nonzero HTTP or internal code left by the
        // SSL layer.
        const bool semResposta = dynamic_cast<const EFisDFeExceptionTimeOut*>(&e) != nullptr
            || ANFe.SSL().HTTPResultCode() != 0 || ANFe.SSL().InternalErrorCode() != 0;
        // Only a failure with no code returns early; one with a code (say 217) falls through and
        // is read as Desconhecida.
        if (r.cStat == 0) {
            r.Situacao = semResposta ? S::SemResposta : S::Indefinida;
            return r;
        }
    }
    switch (Ler(r.cStat)) {
    case TLeitura::Denegada:
        r.Situacao = S::Denegada;
        break;
    case TLeitura::Autorizada:
        // A loaded document must be the one the authority holds: its protocol's digest is checked.
        r.Situacao = !comDocumento || ANFe.NotasFiscais().Items(0).Confirmada() ? S::Autorizada : S::Indefinida;
        break;
    case TLeitura::Desconhecida:
        r.Situacao = S::Desconhecida;
        break;
    case TLeitura::Consultar:
    case TLeitura::Recusada:
    case TLeitura::SemResposta:
        // A query that cannot tell: the key may be held.
        r.Situacao = S::Indefinida;
        break;
    }
    return r;
}

// Authorisation and denial codes are tested before the switch, so 100, 150, 110, 301 and 302 never
// reach the default Recusada.
TSituacaoNFCe::TLeitura TSituacaoNFCe::Ler(int ACStat)
{
    if (Autorizacao(ACStat))
        return TLeitura::Autorizada;
    if (Denegacao(ACStat))
        return TLeitura::Denegada;
    switch (ACStat) {
    case 0:
        return TLeitura::SemResposta;
    case 204: // Duplicidade de NF-e
    case 205: // NF-e está denegada na base de dados da SEFAZ
    case 539: // Duplicidade de NF-e com diferença na chave de acesso
        return TLeitura::Consultar;
    case 217: // NF-e não consta na base de dados da SEFAZ
        return TLeitura::Desconhecida;
    default:
        return TLeitura::Recusada;
    }
}

QString TSituacaoNFCe::ProtocoloDenegacao(const QString& ARetorno)
{
    const QString protocolo = TextoProtocolo::Trecho(ARetorno, QStringLiteral("protNFe"), QStringLiteral("protNFe"));
    // A missing protNFe or cStat reads as 0, which is no denial, so the result is empty; 302
    // yields its nProt, while 100 yields nothing.
    if (!Denegacao(TextoProtocolo::Conteudo(protocolo, QStringLiteral("cStat")).trimmed().toInt()))
        return {};
    return TextoProtocolo::Conteudo(protocolo, QStringLiteral("nProt")).trimmed();
}

QString TSituacaoNFCe::ChaveGemea(const QString& AChave)
{
    // The size check guards the left(43) and index 34 that follow; a failed check-digit
    // computation also yields empty.
    if (AChave.size() != 44)
        return {};
    // The on-line attempt differs in the emission form (position 35) and the check digit only.
    QString base = AChave.left(43);
    base[34] = u'1';
    int digito = 0;
    if (!CalcularDVChave(base, digito))
        return {};
    return base + QString::number(digito);
}

TSituacaoNFCe::TGemea TSituacaoNFCe::ConsultarGemea(TFisNFe& ANFe, const QString& AChave, const QString& AArquivo,
                                                    const std::function<void(TFisNFe&)>& APreparar)
{
    TGemea g;
    g.Chave = ChaveGemea(AChave);
    TNotasFiscais& notas = ANFe.NotasFiscais();
    // The collection is cleared before the key is checked, so even an invalid key leaves the
    // engine holding nothing.
    notas.Clear();
    if (g.Chave.isEmpty()) {
        g.Resposta.xMotivo = QStringLiteral("Chave de acesso inválida: %1").arg(AChave);
        return g;
    }
    g.Arquivo = QFileInfo(AArquivo).absoluteDir().filePath(g.Chave + QStringLiteral("-nfe.xml"));
    if (QFileInfo(g.Arquivo).isFile()) {
        try {
            // The file counts only when it loads exactly one document carrying the twin's key;
            // otherwise the collection is cleared and the key alone is asked about.
            g.ComDocumento = notas.LoadFromFile(g.Arquivo) && notas.Count() == 1 && notas.Items(0).NumID() == g.Chave;
        } catch (const std::exception&) {
            // An unreadable file: the key alone is asked about.
            g.ComDocumento = false;
        }
        if (g.ComDocumento) {
            notas.Items(0).setNomeArq(g.Arquivo);
            if (APreparar)
                APreparar(ANFe);
        } else {
            notas.Clear();
        }
    }
    g.Resposta = Consultar(ANFe, g.Chave);
    return g;
}

QString TSituacaoNFCe::Texto(const TResposta& AResposta)
{
    // A zero or negative code shows the reason alone, as failures without an answer carry.
    return AResposta.cStat > 0 ? QStringLiteral("%1 - %2").arg(AResposta.cStat).arg(AResposta.xMotivo)
                               : AResposta.xMotivo;
}
