#include "fiscal/emissao/TTransmissaoNFe.h"

#include <utility>
#include <optional>

#include <QFileInfo>
#include <QRandomGenerator>

#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TNumeracaoNFe.h"
#include "core/TSerieFiscal.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "core/VerificacaoInternet.h"
#include "core/caixa/TOrdemTravas.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/DinheiroNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/RegrasLocaisDFe.h"
#include "fiscal/emissao/TConferenciaNFeAutorizada.h"
#include "fiscal/emissao/TConferenciaPreviaNFe.h"
#include "fiscal/emissao/TEnvioNFeEmCurso.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"

namespace V = VocabularioVenda;

namespace {

const QString TituloEspera = QStringLiteral("Enviando NF-e");

// What the send tells of a sale whose situation neither sends nor closes anything.
QString SemTransmissao(const TSituacaoVenda::TRespostas& ASituacao, const QString& ACodigo)
{
    if (ASituacao.Documento == TSituacaoVenda::TDocumento::Denegado)
        return QStringLiteral("NF-e denegada pela SEFAZ: o número não pode ser transmitido novamente.");
    if (ASituacao.Encerrada)
        return QStringLiteral("A NF-e desta venda foi cancelada: não há o que transmitir (situação %1).").arg(ACodigo);
    if (ASituacao.Documento == TSituacaoVenda::TDocumento::Autorizado)
        return QStringLiteral("Esta NF-e já foi autorizada e a venda está fechada.");
    return QStringLiteral("Esta venda não tem NF-e a transmitir (situação %1).").arg(ACodigo);
}

QString Texto(const Query& q, const char* coluna)
{
    return q.field(QLatin1String(coluna)).asString().trimmed();
}

// The billing of the sale's order refused: another sale billed it. Nothing of the closing is written.
class EFaturamentoRecusado : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

// The closing refused because the NF-e is no longer to be closed (cancelled or denied meanwhile).
class ESemConclusao : public InvalidOperationError
{
public:
    using InvalidOperationError::InvalidOperationError;
};

bool TipoCartao(const QString& tipo)
{
    return tipo == u"FPCARTAODEBITO" || tipo == u"FPCARTAOCREDITO";
}

QString NomeTerminal(const TdmConexao& conexao)
{
    if (SessaoEmpresa && SessaoEmpresa->TerminalSelecionado())
        return SessaoEmpresa->TerminalAtual().NOME;
    return conexao.NomeTerminal;
}

int Usuario()
{
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

const TDadosEmpresa& Empresa()
{
    if (!SessaoEmpresa)
        throw InvalidOperationError(QStringLiteral("Empresa não selecionada."));
    return SessaoEmpresa->DadosEmpresa();
}

// How the user finishes a closing left undone: the keys that do it.
QString ComoConcluir()
{
    return QStringLiteral("Conclua a venda com \"Concluir | F6\" na lista de NF-e (ou \"F3 | Transmitir\" no "
                          "assistente): a NF-e não é enviada outra vez e nada é lançado duas vezes.");
}

// How the user cancels an NF-e whose sale was not concluded, from the NF-e list's tab where the
// row stands: an authorised one from "Transmitida"; one issued in contingency is on the
// "Contingência" tab, which offers no cancel, and is sent first.
QString ComoCancelar(bool AEmitida)
{
    return AEmitida
        ? QStringLiteral("Cancele esta NF-e na lista de NF-e. Ela está na aba \"Transmitida\": \"Cancelar | F4\".")
        : QStringLiteral("Esta NF-e está na aba \"Contingência\" da lista de NF-e e precisa ser enviada à SEFAZ "
                         "mesmo assim: transmita-a por \"Alterar | F3\" (no assistente, \"F3 | Transmitir\"); "
                         "autorizada, ela passa à aba \"Transmitida\", onde é cancelada por \"Cancelar | F4\".");
}

// The sale left force for good while its closing ran (another terminal cancelled its NF-e, or the
// denial was learnt): what the user reads, naming its situation; empty while it is still to close.
QString EncerradaNoCaminho(Connection& AConexao, int AVenda, int ANumero)
{
    const TSituacaoVenda::TRespostas& situacao = TSituacaoVenda::Respostas(TSituacaoVenda::Ler(AConexao, AVenda));
    if (!situacao.Encerrada)
        return {};
    const bool denegada = situacao.Documento == TSituacaoVenda::TDocumento::Denegado;
    return QStringLiteral("A NF-e %1 foi %2 em outro terminal enquanto a venda era concluída (situação \"%3\"): a "
                          "venda não foi concluída por este terminal e nada foi lançado, faturado, impresso ou "
                          "enviado por e-mail.")
        .arg(ANumero)
        .arg(denegada ? QStringLiteral("denegada") : QStringLiteral("cancelada"), QString::fromUtf8(situacao.Descricao));
}

// The row's key changed under this terminal's turn: nothing of this run is stored over it.
QString ChaveAlterada()
{
    return QStringLiteral("A chave de acesso da NF-e desta venda foi alterada em outro terminal durante a transmissão; "
                          "nada foi gravado sobre ela. Abra a venda de novo e confira a sua situação.");
}

} // namespace

TTransmissaoNFe::TTransmissaoNFe(TdmConexao& aConexao, TdmNFe& aModulo, int aVenda)
    : VerificarInternet(
          [] { return VerificacaoInternet::Conectado(QStringLiteral("NF-e: emissão em contingência ou envio adiado")); })
    , FConexao(aConexao)
    , FModulo(aModulo)
    , FinVenda(aVenda)
{
}

bool TTransmissaoNFe::lerVenda()
{
    Query q(FConexao.DBConexao,
            QStringLiteral("SELECT V.*, (SELECT COUNT(*) FROM VENDAS_ITENS I WHERE I.CODIGO = V.CODIGO) AS QTD_ITENS "
                           "FROM VENDAS V WHERE V.CODIGO = :CODIGO AND V.EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
    q.param(QStringLiteral("EMPRESA")).setInteger(Empresa().EMPRESA);
    q.open();
    if (q.isEmpty())
        return false;
    TVendaTransmissao& v = FVenda;
    v.CODIGO = q.field(QStringLiteral("CODIGO")).asInteger();
    v.ID_CLIENTE = q.field(QStringLiteral("ID_CLIENTE")).asInteger();
    v.ID_PEDIDO = q.field(QStringLiteral("ID_PEDIDO")).asInteger();
    v.ID_CAIXA = q.field(QStringLiteral("ID_CAIXA")).asInteger();
    v.ID_FORMAPAGTO = q.field(QStringLiteral("ID_FORMAPAGTO")).asInteger();
    v.NUMERO_NOTAFISCAL = q.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    v.ITENS = q.field(QStringLiteral("QTD_ITENS")).asInteger();
    v.TOTAL_NF = q.field(QStringLiteral("TOTAL_NF")).asCurrency();
    v.VLR_IS = q.hasField(QStringLiteral("VLR_IS")) ? q.field(QStringLiteral("VLR_IS")).asCurrency() : Currency();
    v.OPERACAO = Texto(q, "OPERACAO");
    v.FINALIDADE = Texto(q, "FINALIDADE");
    v.CHAVE_NFE_REFERENCIADA = Texto(q, "CHAVE_NFE_REFERENCIADA");
    v.CARTAO_TPBANDEIRA = Texto(q, "CARTAO_TPBANDEIRA");
    v.CARTAO_NUMERO_AUTORIZACAO = Texto(q, "CARTAO_NUMERO_AUTORIZACAO");
    v.STATUS = Texto(q, "STATUS");
    v.NFE_VALIDADO = Texto(q, "NFE_VALIDADO");
    v.NFE_SITUACAOCODIGO = Texto(q, "NFE_SITUACAOCODIGO");
    v.NFE_ARQUIVO = Texto(q, "NFE_ARQUIVO");
    v.NFE_CHAVEACESSO = Texto(q, "NFE_CHAVEACESSO");
    v.NFE_PROTOCOLOUSO = Texto(q, "NFE_PROTOCOLOUSO");
    v.EMISSAO = q.field(QStringLiteral("EMISSAO")).isNull() ? QDate() : q.field(QStringLiteral("EMISSAO")).asDateTime().date();
    return true;
}

TFimTransmissao TTransmissaoNFe::Executar()
{
    try {
        if (FinVenda <= 0 || !lerVenda())
            return TFimTransmissao::Nada;
        // Issued, its sale never closed: what is left is the closing; nothing is built or sent. A
        // contingency document is sent below first, and its closing follows the send.
        if (const TEstadoNFe::TLeitura estado = TEstadoNFe::Ler(FConexao.DBConexao, FinVenda);
            TEstadoNFe::ConclusaoPendente(estado)
            && estado.NFE_SITUACAOCODIGO != QLatin1String(V::SituacaoCodigo::ContingenciaNFe))
            return Concluir();
        // No number is taken and nothing is sent while the company has no environment.
        if (TConfiguracaoFiscal::RecusarSemAmbiente(Empresa(), QStringLiteral("NF-e")))
            return TFimTransmissao::Falhou;
        const int codigo = FVenda.NFE_SITUACAOCODIGO.toInt();
        // Nothing is sent that the sale's situation says may not be.
        if (const TSituacaoVenda::TRespostas& situacao =
                TSituacaoVenda::Respostas(TSituacaoVenda::Ler(FConexao.DBConexao, FinVenda));
            !TConversaSefaz::Recusa(FinVenda, situacao, TConversaSefaz::TPedido::Envio).isEmpty()) {
            if (situacao.Documento == TSituacaoVenda::TDocumento::Denegado) {
                TSistemaMensagens::Erro(SemTransmissao(situacao, FVenda.NFE_SITUACAOCODIGO));
                return TFimTransmissao::Falhou;
            }
            TSistemaMensagens::Informar(SemTransmissao(situacao, FVenda.NFE_SITUACAOCODIGO));
            return TFimTransmissao::Nada;
        }
        if (FVenda.FINALIDADE != QLatin1String(V::FinalidadeNormal) && FVenda.CHAVE_NFE_REFERENCIADA.isEmpty()) {
            TSistemaMensagens::MensagemPadrao(QStringLiteral("Informe a chave referenciada"), TTipoMensagem::tmInfo);
            return TFimTransmissao::ChaveReferenciada;
        }
        FContigencia = false;
        FRetransmissaoContingencia = FVenda.NFE_SITUACAOCODIGO == QLatin1String(V::SituacaoCodigo::ContingenciaNFe);
        const TFimTransmissao pagamento = conferirPagamento();
        if (pagamento != TFimTransmissao::Concluida)
            return pagamento;
        FinVenda = FVenda.CODIGO;
        // Nothing is numbered or sent for an order another sale billed (asked again under the
        // sale's turn, before the send). A send needs no register: a payment with none open waits
        // for one (TPagamentoNFe), and the closing's message names the key that posts it.
        if (!FRetransmissaoContingencia && !TFisNFe::CstatConfirmada(codigo) && !conferirPedido())
            return TFimTransmissao::Falhou;
        // A draft still to be built meets, before it takes a number, every rule the program can
        // check (TConferenciaPreviaNFe).
        if (!FRetransmissaoContingencia && !TFisNFe::CstatConfirmada(codigo)
            && !TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda))) {
            switch (TConferenciaPreviaNFe(FConexao, FModulo, FinVenda).Conferir()) {
            case TConferenciaPreviaNFe::TResultado::Passou:
                break;
            case TConferenciaPreviaNFe::TResultado::Pagamento:
                return TFimTransmissao::Parcelas;
            case TConferenciaPreviaNFe::TResultado::Recusada:
                return TFimTransmissao::Falhou;
            }
            if (!lerVenda())
                return TFimTransmissao::Nada;
        }
        if (!VerificarStatusNFe())
            return TFimTransmissao::Nada;
        RecarregarVenda(FinVenda);
        if (Gravar && !Gravar())
            return TFimTransmissao::Nada;
        if (!lerVenda())
            return TFimTransmissao::Nada;
        FParcelasDivergentes = false;
        const bool transmitida = TransmitirNFe();
        // The sale's turn is given back: a denial this run stored has its refund offered now.
        oferecerEstornoDenegada();
        if (!transmitida)
            return FParcelasDivergentes ? TFimTransmissao::Parcelas : TFimTransmissao::Falhou;
        return TFimTransmissao::Concluida;
    } catch (const ENFeSomenteLeitura& e) {
        // Issued (or sent) by another terminal since this one read the draft.
        fecharEspera();
        TSistemaMensagens::Atencao(e.mensagem() + QStringLiteral("\r\nNada foi gravado nem enviado por este terminal."),
                                   QStringLiteral("Transmitir NF-e"));
        return TFimTransmissao::Falhou;
    } catch (const ETransmissaoEmCurso& e) {
        // Another terminal sends it, or writes into the draft, past the lock's timeout.
        fecharEspera();
        // The turn's own text says already that nothing was done by this terminal.
        TSistemaMensagens::Atencao(e.mensagem(), QStringLiteral("Transmitir NF-e"));
        return TFimTransmissao::Falhou;
    } catch (const std::exception& e) {
        fecharEspera();
        TSistemaMensagens::TratarErro(e, QStringLiteral("TransmitirNFe"));
        oferecerEstornoDenegada();
        return TFimTransmissao::Falhou;
    }
}

namespace {

// Why sale v has no closing left to finish.
QString SemConclusao(const TEstadoNFe::TLeitura& v)
{
    const QString nota = QStringLiteral("A NF-e %1").arg(v.NUMERO_NOTAFISCAL);
    if (TEstadoNFe::Fechada(v))
        return nota + QStringLiteral(" já está concluída: a venda está fechada e nada foi lançado de novo.");
    const QString motivo = TEstadoNFe::MotivoSomenteLeitura(v);
    if (motivo.isEmpty())
        return nota + QStringLiteral(" ainda não foi emitida: transmita-a pelo assistente (\"Alterar | F3\", depois "
                                     "\"F3 | Transmitir\").");
    return motivo;
}

} // namespace

TFimTransmissao TTransmissaoNFe::Concluir()
{
    FCaixaDaVenda = true;
    const TFimTransmissao fim = concluir();
    FCaixaDaVenda = false;
    return fim;
}

TFimTransmissao TTransmissaoNFe::concluir()
{
    const QString titulo = QStringLiteral("Concluir NF-e");
    try {
        if (FinVenda <= 0 || !lerVenda())
            return TFimTransmissao::Nada;
        FModulo.SetCertificados();
        // Sent, and its answer never stored: the authority is asked, and an authorised document
        // adopted and closed by that same turn.
        if (TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda))) {
            if (TConfiguracaoFiscal::RecusarSemAmbiente(Empresa(), QStringLiteral("NF-e")))
                return TFimTransmissao::Falhou;
            const TChavePendente pendente = ConsultarChavePendente();
            oferecerEstornoDenegada();
            switch (pendente) {
            case TChavePendente::Livre:
                TSistemaMensagens::Informar(
                    QStringLiteral("A SEFAZ não tem a NF-e %1 (chave %2): ela não foi emitida e continua em digitação; "
                                   "nada foi lançado. Transmita-a pelo assistente (\"Alterar | F3\", depois "
                                   "\"F3 | Transmitir\").")
                        .arg(FVenda.NUMERO_NOTAFISCAL)
                        .arg(FVenda.NFE_CHAVEACESSO),
                    titulo);
                return TFimTransmissao::Nada;
            case TChavePendente::Pendente:
            case TChavePendente::AdotadaSemConclusao:
                return TFimTransmissao::Falhou;
            case TChavePendente::Adotada:
            case TChavePendente::NaoPendente:
                break;
            }
            const TEstadoNFe::TLeitura depois = TEstadoNFe::Ler(FConexao.DBConexao, FinVenda);
            if (TEstadoNFe::Fechada(depois))
                return TFimTransmissao::Concluida;
            if (!TEstadoNFe::ConclusaoPendente(depois))
                return TFimTransmissao::Falhou;
            if (!lerVenda())
                return TFimTransmissao::Nada;
        }
        if (const TEstadoNFe::TLeitura estado = TEstadoNFe::Ler(FConexao.DBConexao, FinVenda);
            !TEstadoNFe::ConclusaoPendente(estado)) {
            TSistemaMensagens::Informar(SemConclusao(estado), titulo);
            return TFimTransmissao::Nada;
        }
        FTipoPagamento = TUtilitarios::GetTipoPagamento(FVenda.ID_FORMAPAGTO).trimmed().toUpper();
        // One terminal at a time finishes it; the sale as the turn finds it: the one before may
        // have closed it.
        std::optional<TVezDoEnvio> vez;
        vez.emplace(FConexao.DBConexao, FinVenda, NomeTerminal(FConexao));
        if (!lerVenda())
            throw InvalidOperationError(QStringLiteral("Venda não encontrada!"));
        if (const TEstadoNFe::TLeitura estado = TEstadoNFe::Ler(FConexao.DBConexao, FinVenda);
            !TEstadoNFe::ConclusaoPendente(estado)) {
            vez.reset();
            TSistemaMensagens::Informar(SemConclusao(estado), titulo);
            return TFimTransmissao::Nada;
        }
        FChaveEscrita = FVenda.NFE_CHAVEACESSO;
        FContigencia = false;
        FRetransmissaoContingencia =
            FVenda.NFE_SITUACAOCODIGO == QLatin1String(V::SituacaoCodigo::ContingenciaNFe);
        // The issued document as this computer keeps it, for the comparison, the mail and the DANFE.
        TFisNFe& fis = FModulo.FisNFe1();
        fis.NotasFiscais().Clear();
        if (QFileInfo(FVenda.NFE_ARQUIVO).isFile())
            (void)fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
        FSemArquivo = fis.NotasFiscais().Count() == 0;
        return concluirEDevolverVez(true, vez, {}) ? TFimTransmissao::Concluida : TFimTransmissao::Falhou;
    } catch (const std::exception& e) {
        fecharEspera();
        TSistemaMensagens::TratarErro(e, QStringLiteral("ConcluirNFe"));
        return TFimTransmissao::Falhou;
    }
}

void TTransmissaoNFe::gravarNoRascunho(const QString& ASql, const std::optional<QString>& AStatusVisto)
{
    TransactionGuard guarda(FConexao.DBConexao);
    // Waits for a send in course, locks the row and refuses an NF-e issued meanwhile.
    TEstadoNFe::TravarRascunho(FConexao.DBConexao, FinVenda);
    Query q(FConexao.DBConexao, ASql);
    q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
    if (AStatusVisto)
        q.param(QStringLiteral("VISTO")).setString(*AStatusVisto);
    q.execute();
    if (q.rowsAffected() != 1)
        throw ENFeSomenteLeitura(
            QStringLiteral("A NF-e %1 mudou de situação em outro terminal desde que foi aberta.").arg(FVenda.NUMERO_NOTAFISCAL));
    guarda.commit();
}

TFimTransmissao TTransmissaoNFe::conferirPagamento()
{
    FTipoPagamento = TUtilitarios::GetTipoPagamento(FVenda.ID_FORMAPAGTO).trimmed().toUpper();
    // Only a draft is written: an issued document, or one whose key went out without an answer,
    // keeps what it was sent with.
    const bool rascunho = !FRetransmissaoContingencia && !TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt())
                          && !TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FVenda.CODIGO));
    // A return or an adjustment says no payment: no instalment is asked for nor kept, no card
    // data, and its closing posts nothing (TPagamentoNFe).
    if (DinheiroNFe::SemPagamento(FVenda.FINALIDADE)) {
        if (rascunho) {
            for (const bool cartao : {false, true}) {
                if (const QString recusa = TParcelasNFe(FConexao.DBConexao).ExcluirAbertas(FVenda.CODIGO, cartao);
                    !recusa.isEmpty()) {
                    TSistemaMensagens::Atencao(recusa, QStringLiteral("ATENÇÃO"));
                    return TFimTransmissao::Parcelas;
                }
            }
            gravarNoRascunho(QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = NULL, CARTAO_CNPJ = NULL, "
                                            "CARTAO_TPBANDEIRA = NULL, CARTAO_NUMERO_AUTORIZACAO = NULL WHERE CODIGO = :CODIGO"));
        }
        return TFimTransmissao::Concluida;
    }
    if (FTipoPagamento == u"FPCREDITOLOJA" || FTipoPagamento == u"FBOLETO") {
        Query faturas(FConexao.DBConexao);
        TUtilitarios::GetFaturaNFe(faturas, Empresa().EMPRESA, FVenda.CODIGO);
        if (faturas.isEmpty()) {
            TSistemaMensagens::Atencao(QStringLiteral("Por favor, gere as parcelas do faturamento."),
                                       QStringLiteral("ATENÇÃO"));
            return TFimTransmissao::Parcelas;
        }
    } else if (rascunho) {
        // A draft whose key went out without an answer keeps what it was sent with.
        // The cheque's instalments of the payment tab go: the cheque is posted to the register.
        // Only open ones of a draft: a settled one stops the transmission.
        const QString recusa = TParcelasNFe(FConexao.DBConexao).ExcluirAbertas(FVenda.CODIGO, false);
        if (!recusa.isEmpty()) {
            TSistemaMensagens::Atencao(recusa, QStringLiteral("ATENÇÃO"));
            return TFimTransmissao::Parcelas;
        }
    }

    if (!TipoCartao(FTipoPagamento)) {
        if (rascunho)
            gravarNoRascunho(QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = NULL, CARTAO_CNPJ = NULL, "
                                            "CARTAO_TPBANDEIRA = NULL, CARTAO_NUMERO_AUTORIZACAO = NULL WHERE CODIGO = :CODIGO"));
    } else if (FVenda.CARTAO_TPBANDEIRA.toInt() <= 0 || FVenda.CARTAO_NUMERO_AUTORIZACAO.isEmpty()) {
        if (rascunho)
            gravarNoRascunho(QStringLiteral("UPDATE VENDAS SET CARTAO_TPINTEGRA = '1' WHERE CODIGO = :CODIGO"));
        TSistemaMensagens::Atencao(QStringLiteral("Lançar dados do cartão"));
        return TFimTransmissao::DadosCartao;
    }
    return TFimTransmissao::Concluida;
}

bool TTransmissaoNFe::VerificarStatusNFe()
{
    // A document issued in contingency stays closed (and counted) until it is authorised.
    if (FVenda.STATUS != QLatin1String(V::Status::TRANSMITIDO) && !FRetransmissaoContingencia) {
        if (FVenda.NFE_VALIDADO != QLatin1String(V::Sim)
            && !TSistemaMensagens::Confirmar(QStringLiteral("TEM CERTEZA QUE DESEJA\rFinalizar Nota Fiscal e baixar "
                                                            "estoque?"),
                                             QStringLiteral("Confirmação")))
            return false;
        Checkpoint::reach(QStringLiteral("transmissaonfe.status"));
        // Reopened for numbering under the draft's lock and over the state this run read: a draft
        // another terminal issued meanwhile is refused with its reason (ENFeSomenteLeitura) and
        // nothing is written. A key that went out without an answer leaves the row as it is: the
        // send asks the authority about it first.
        if (!TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda))) {
            TransactionGuard guarda(FConexao.DBConexao);
            TEstadoNFe::TravarRascunho(FConexao.DBConexao, FinVenda);
            // Part of its send, as the draft's situation allows (TTransicaoVenda).
            TTransicaoVenda::TEscrita reaberta;
            reaberta.Operacao = TTransicaoVenda::TOperacao::Transmissao;
            reaberta.Colunas = {{QStringLiteral("STATUS"), QString::fromLatin1(V::Status::ABERTO), {}}};
            reaberta.Condicao = QStringLiteral("COALESCE(TRIM(STATUS), '') = :VISTO");
            reaberta.Parametros = {{QStringLiteral("VISTO"), FVenda.STATUS}};
            if (!TTransicaoVenda::Escrever(FConexao.DBConexao, FinVenda, reaberta))
                throw ENFeSomenteLeitura(QStringLiteral("A NF-e %1 mudou de situação em outro terminal desde que foi aberta.")
                                             .arg(FVenda.NUMERO_NOTAFISCAL));
            guarda.commit();
        }
    }
    return lerVenda();
}

void TTransmissaoNFe::RecarregarVenda(int aVenda)
{
    FinVenda = aVenda;
    if (!lerVenda())
        throw InvalidOperationError(QStringLiteral("Venda não encontrada!"));
    (void)GerarNumeroNFe();
}

int TTransmissaoNFe::GerarNumeroNFe()
{
    FModulo.SetCertificados();
    if (FVenda.NUMERO_NOTAFISCAL >= 1)
        return FVenda.NUMERO_NOTAFISCAL;
    // Another terminal numbering at the same moment holds the company row: Firebird 3 answers the
    // one that waited with a lock conflict once the other commits, and the whole step runs again.
    constexpr int Tentativas = 10;
    for (int tentativa = 1;; ++tentativa) {
        try {
            FVenda.NUMERO_NOTAFISCAL = numerar();
            return FVenda.NUMERO_NOTAFISCAL;
        } catch (const DbError& e) {
            if (!e.isLockConflict() || tentativa >= Tentativas)
                throw;
        }
        TFisDFe::Aguardar(static_cast<int>(QRandomGenerator::global()->bounded(20, 200)));
    }
}

int TTransmissaoNFe::numerar()
{
    TransactionGuard guarda(FConexao.DBConexao);
    // The sale row first: a second terminal transmitting the same sale waits here and then
    // finds the number given.
    Query venda(FConexao.DBConexao,
                QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :CODIGO WITH LOCK"));
    venda.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
    TOrdemTravas::NomeandoVenda(FinVenda, [&] { venda.open(); });
    int numero = venda.field(0).asInteger();
    venda.close();
    if (numero < 1) {
        // The NF-e numbering's lock: the voiding of a range waits for this number to be on the sale.
        const TNumeracaoNFe::TSequencia sequencia = TNumeracaoNFe::Proximo(FConexao.DBConexao, Empresa().EMPRESA);
        numero = sequencia.Ultimo;
        if (numero < 1)
            throw InvalidOperationError(QStringLiteral("Empresa sem configuração de NF-e."));
        Checkpoint::reach(QStringLiteral("transmissaonfe.numero"));
        // The moment of numbering in the configured time zone: the document's dhEmi (and its
        // dhSaiEnt on the same day) declares it.
        const QDateTime agora = AgoraNoFusoHorario(FModulo.FisNFe1().Configuracoes().WebServices().TimeZoneConf(),
                                                   Empresa().END_UF)
                                    .toDateTime();
        // The number and the series it was taken in go to the sale together: the document is
        // built in that series whatever the settings say later.
        Query q(FConexao.DBConexao,
                QStringLiteral("UPDATE VENDAS SET NUMERO_NOTAFISCAL = :NUMERO, SERIE = :SERIE, EMISSAO = :HOJE, "
                               "DATA_ENTRADASAIDA = :HOJE, HORA = :HORA WHERE CODIGO = :CODIGO"));
        q.param(QStringLiteral("NUMERO")).setInteger(numero);
        q.param(QStringLiteral("SERIE")).setString(TSerieFiscal::Texto(sequencia.Serie));
        q.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(agora.date()));
        q.param(QStringLiteral("HORA")).setTime(TDateTime::fromTime(agora.time()));
        q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
        q.execute();
        // The emission moved to today: the instalments fall from today, as the document says.
        TParcelasNFe(FConexao.DBConexao).RecontarVencimentos(FinVenda, agora.date());
    }
    guarda.commit();
    return numero;
}

bool TTransmissaoNFe::TransmitirNFe()
{
    // One terminal at a time asks about, builds and sends this sale's document. The sale is read
    // again once the turn is this terminal's: the one before may have finished it.
    Checkpoint::reach(QStringLiteral("transmissaonfe.vez"));
    std::optional<TVezDoEnvio> vez;
    vez.emplace(FConexao.DBConexao, FinVenda, NomeTerminal(FConexao));
    if (!lerVenda())
        throw InvalidOperationError(QStringLiteral("Venda não encontrada!"));
    // Sent only while the sale's situation says its document may still be sent, or finished
    // while its closing waits.
    if (const TSituacaoVenda::TRespostas& situacao =
            TSituacaoVenda::Respostas(TSituacaoVenda::Ler(FConexao.DBConexao, FinVenda));
        !TConversaSefaz::Recusa(FinVenda, situacao, TConversaSefaz::TPedido::Envio).isEmpty()) {
        fecharEspera();
        // Read under the turn: the run before this one finished it.
        TSistemaMensagens::Informar(situacao.Documento == TSituacaoVenda::TDocumento::Autorizado && !situacao.Encerrada
                                        ? QStringLiteral("A NF-e desta venda já foi concluída em outro terminal "
                                                         "(situação %1).")
                                              .arg(FVenda.NFE_SITUACAOCODIGO)
                                        : SemTransmissao(situacao, FVenda.NFE_SITUACAOCODIGO));
        return false;
    }
    FRetransmissaoContingencia = FVenda.NFE_SITUACAOCODIGO == QLatin1String(V::SituacaoCodigo::ContingenciaNFe);
    FChaveEscrita = FVenda.NFE_CHAVEACESSO;
    FSemArquivo = false;

    TFisNFe& fis = FModulo.FisNFe1();
    // Authorised and stored, not yet closed: a run stopped (or refused) after the outcome was
    // written; what is missing is closed and posted now.
    const bool autorizadaAntes = TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt());
    if (autorizadaAntes) {
        fis.NotasFiscais().Clear();
        if (QFileInfo(FVenda.NFE_ARQUIVO).isFile())
            (void)fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
    } else if (FRetransmissaoContingencia) {
        // Issued off-line and stored: the document the law says must be sent is sent whatever
        // became of its sale's closing (a run stopped before it, an order or a register that
        // refused it). The closing follows the send, here, or by "Concluir | F6" later.
        fis.NotasFiscais().Clear();
        const bool comArquivo =
            QFileInfo(FVenda.NFE_ARQUIVO).isFile() && fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
        if (!comArquivo || !VerificarInternet()) {
            // Not sent now; a closing still to be done does not wait for the send. Without the
            // file, a closing tells where the file is (the computer that issued it sends it).
            FSemArquivo = !comArquivo;
            const QString arquivo = FVenda.NFE_ARQUIVO;
            (void)concluirContingenciaSemEnvio(vez, [comArquivo, arquivo](bool AFechada) {
                if (comArquivo)
                    TSistemaMensagens::Atencao(
                        QStringLiteral("Sem conexão com a internet: a NF-e continua em contingência."));
                else if (!AFechada)
                    TSistemaMensagens::Erro(QStringLiteral("Arquivo XML da NF-e em contingência não encontrado: ") + arquivo
                                            + QStringLiteral("\r\nTransmita-a do computador que a emitiu (aba "
                                                             "\"Contingência\" da lista de NF-e: \"Alterar | F3\", "
                                                             "depois \"F3 | Transmitir\")."));
            });
            return false;
        }
        // The local rules first, as on every send: what the authority would refuse is not sent.
        if (const QString recusa = RegrasLocaisDFe::Recusa(fis.NotasFiscais().Items(0), false); !recusa.isEmpty()) {
            fecharEspera();
            TSistemaMensagens::Erro(QStringLiteral("A NF-e %1 em contingência não foi enviada: ").arg(FVenda.NUMERO_NOTAFISCAL)
                                    + recusa);
            (void)concluirContingenciaSemEnvio(vez, {});
            return false;
        }
        switch (enviarDocumento()) {
        case TEnvio::Autorizada:
            break;
        case TEnvio::Retida:
        case TEnvio::Denegada:
            // Never closed on an answer that says the authority holds it denied, or holds it in a
            // state not confirmed here: the sale stays as it was (a denial stored is the sale's).
            vez.reset();
            fecharEspera();
            return false;
        case TEnvio::Recusada:
        case TEnvio::SemResposta:
            // Not sent now (refused, or no answer): the document stays in contingency, and a
            // closing still to be done follows, as it does without internet.
            (void)concluirContingenciaSemEnvio(vez, {});
            return false;
        }
    } else {
        switch (adotarDocumentoAnterior()) {
        case TAdocao::Parar:
            fecharEspera();
            return false;
        case TAdocao::AdotadaSemArquivo:
            FSemArquivo = true;
            break;
        case TAdocao::Adotada:
            break;
        case TAdocao::Construir:
            // Nothing goes to the authority for an order another sale billed.
            if (!conferirPedido())
                return false;
            // Nor with receivables that no longer split the total this document carries (an item
            // written after they were generated): read under the turn every write of the draft takes.
            if (const QString recusa = TParcelasNFe(FConexao.DBConexao).RecusaEnvioAPrazo(FinVenda);
                !recusa.isEmpty()) {
                vez.reset();
                fecharEspera();
                FParcelasDivergentes = true;
                TSistemaMensagens::Atencao(recusa, QStringLiteral("Parcelas a prazo"));
                return false;
            }
            if (!construirDocumento())
                return false;
            Checkpoint::reach(QStringLiteral("transmissaonfe.construida"));
            FContigencia = !VerificarInternet();
            if (FContigencia) {
                // Issued off-line: the document again with the contingency form, signed and checked
                // again before it is stored; nothing is sent.
                NotaFiscal& nota = fis.NotasFiscais().Items(0);
                TIde& ide = nota.NFe().Ide;
                ide.tpEmis = TFisTipoEmissao::teContingencia;
                ide.dhCont = AgoraNoFusoHorario(fis.Configuracoes().WebServices().TimeZoneConf(), Empresa().END_UF);
                // Issued at its numbering: it entered contingency then at the latest, never after
                // the time it declares.
                if (ide.dEmi.toDateTime().time() != QTime(0, 0) && ide.dEmi.toDateTime() < ide.dhCont.toDateTime())
                    ide.dhCont = ide.dEmi;
                ide.xJust = QStringLiteral("ERRO ACESSO WEBSERVICE");
                (void)nota.GerarXML();
                fis.NotasFiscais().Assinar();
                fis.NotasFiscais().Validar();
            } else if (enviarDocumento() != TEnvio::Autorizada) {
                return false;
            }
            break;
        }
    }

    return concluirEDevolverVez(autorizadaAntes, vez, {});
}

bool TTransmissaoNFe::concluirEDevolverVez(bool AGravado, std::optional<TVezDoEnvio>& AVez,
                                           const std::function<void(bool)>& AAviso)
{
    bool fechada = false;
    try {
        fechada = concluir(AGravado);
    } catch (const std::exception&) {
        fecharEspera();
        throw;
    }
    // Stored and closed (or not): the next terminal may have its turn while the user reads and
    // the document is mailed and printed.
    AVez.reset();
    // The document issued (authorised or stored in contingency) went without those figures.
    if (const QString semRetido = GeracaoDFe::MsgSemRetido(std::exchange(FItensSemRetido, {})); !semRetido.isEmpty())
        TSistemaMensagens::Avisar(semRetido, QStringLiteral("ICMS-ST retido"));
    if (AAviso)
        AAviso(fechada);
    if (fechada) {
        avisarPagamento();
        if (FSemArquivo)
            avisarSemArquivo();
        else if (FFalhaArquivo.isEmpty())
            efeitosColaterais();
    }
    // The answer is recorded, its file is not: told whether or not the sale closed.
    if (!FFalhaArquivo.isEmpty())
        avisarArquivoNaoGravado();
    fecharEspera();
    return fechada;
}

bool TTransmissaoNFe::concluirContingenciaSemEnvio(std::optional<TVezDoEnvio>& AVez,
                                                  const std::function<void(bool)>& AAviso)
{
    if (TEstadoNFe::ConclusaoPendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda)))
        return concluirEDevolverVez(true, AVez, AAviso);
    AVez.reset();
    if (AAviso)
        AAviso(false);
    fecharEspera();
    return false;
}

bool TTransmissaoNFe::concluir(bool AGravado)
{
    TFisNFe& fis = FModulo.FisNFe1();
    if (!AGravado) {
        TFisDFe::Aguardar(500);
        SalvarXMLNFe();
        // The answer committed, the closing not yet begun: another terminal may act on the sale.
        Checkpoint::reach(QStringLiteral("transmissaonfe.respondida"));
    }
    // From here on the authority's answer is stored: nothing that follows undoes it.
    const bool emitida = TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt());
    const QString nota = emitida ? QStringLiteral("A NF-e %1 foi autorizada pela SEFAZ (protocolo %2)")
                                       .arg(FVenda.NUMERO_NOTAFISCAL)
                                       .arg(FVenda.NFE_PROTOCOLOUSO)
                                 : QStringLiteral("A NF-e %1 foi emitida em contingência").arg(FVenda.NUMERO_NOTAFISCAL);
    // The document closes the sale only while the sale still holds what was sent: compared where
    // this computer has its file, one built by this run as well as one the authority held from an
    // earlier send, with the sale's items, total and generated instalments as they stand
    // (TConferenciaNFeAutorizada), never with a document built again under today's settings nor
    // with titles born after the send. Under the sale's turn, which every write of the draft
    // takes, so what is compared is what the closing posts. A contingency document is compared
    // when it is issued, not when it is sent or closed later: its draft takes no write from then on.
    // Cancelled (or denied) by another terminal meanwhile: told as what it is, nothing closed.
    if (const QString encerrada = EncerradaNoCaminho(FConexao.DBConexao, FVenda.CODIGO, FVenda.NUMERO_NOTAFISCAL);
        !encerrada.isEmpty()) {
        fecharEspera();
        TSistemaMensagens::Atencao(encerrada, QStringLiteral("Concluir NF-e"));
        return false;
    }
    if (!FSemArquivo && !FRetransmissaoContingencia && fis.NotasFiscais().Count() > 0) {
        const QStringList diferencas =
            TConferenciaNFeAutorizada::Diferencas(FConexao.DBConexao, FVenda.CODIGO, fis.NotasFiscais().Items(0).NFe());
        if (!diferencas.isEmpty()) {
            fecharEspera();
            TSistemaMensagens::Atencao(
                nota + QStringLiteral(" com valores diferentes dos da venda:\r\n- ") + diferencas.join(QStringLiteral("\r\n- "))
                    + QStringLiteral("\r\nA venda não foi concluída: nada foi lançado no caixa. ") + ComoCancelar(emitida)
                    + QStringLiteral(" Depois emita outra NF-e com os valores da venda."),
                QStringLiteral("NF-e já autorizada"));
            return false;
        }
    }
    try {
        // Closed by another run since this one read it: only the contingency document sent now
        // expects its sale closed already; anyone else leaves the mails and the DANFE to that run.
        if (!lancarEFechar() && !(FRetransmissaoContingencia && !AGravado)) {
            fecharEspera();
            TSistemaMensagens::Informar(QStringLiteral("A NF-e %1 já foi concluída em outro terminal: nada foi lançado "
                                                       "de novo.")
                                            .arg(FVenda.NUMERO_NOTAFISCAL),
                                        QStringLiteral("Concluir NF-e"));
            return false;
        }
    } catch (const EFaturamentoRecusado& e) {
        fecharEspera();
        // What the user does, on the NF-e list's tab where the row stands now.
        const QString oQueFazer = ComoCancelar(emitida);
        TSistemaMensagens::Atencao(nota + QStringLiteral(", mas a venda não foi concluída: ") + e.mensagem()
                                       + QStringLiteral("\r\nNada foi lançado no caixa e o pedido ficou como estava. ")
                                       + oQueFazer,
                                   QStringLiteral("Pedido de Venda"));
        return false;
    } catch (const ESemConclusao& e) {
        // Cancelled or denied meanwhile: nothing is left to conclude, and no key would.
        fecharEspera();
        TSistemaMensagens::Atencao(e.mensagem(), QStringLiteral("Concluir NF-e"));
        return false;
    } catch (const std::exception& e) {
        fecharEspera();
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("TransmitirNFe"));
        // A closing that met a cancellation (or a denial) committed meanwhile: the NF-e is no
        // longer to be closed, and no key would close it.
        if (const QString encerrada = EncerradaNoCaminho(FConexao.DBConexao, FVenda.CODIGO, FVenda.NUMERO_NOTAFISCAL);
            !encerrada.isEmpty()) {
            TSistemaMensagens::Atencao(encerrada, QStringLiteral("Concluir NF-e"));
            return false;
        }
        TSistemaMensagens::Erro(nota + QStringLiteral(" e está gravada, mas a conclusão da venda falhou: ")
                                + TClassificacaoErro::Mensagem(e) + QStringLiteral("\r\n") + ComoConcluir());
        return false;
    }
    Checkpoint::reach(QStringLiteral("transmissaonfe.gravado"));
    return true;
}

TTransmissaoNFe::TAdocao TTransmissaoNFe::adotarDocumentoAnterior()
{
    FConsultaAdotada.reset();
    if (FVenda.NFE_CHAVEACESSO.isEmpty() || !FVenda.NFE_PROTOCOLOUSO.isEmpty())
        return TAdocao::Construir;
    TFisNFe& fis = FModulo.FisNFe1();
    fis.NotasFiscais().Clear();
    // The document written ahead, when this computer has it and it carries the row's key; else
    // the key alone is asked about.
    if (QFileInfo(FVenda.NFE_ARQUIVO).isFile()
        && (!fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO) || fis.NotasFiscais().Count() == 0
            || fis.NotasFiscais().Items(0).NumID() != FVenda.NFE_CHAVEACESSO))
        fis.NotasFiscais().Clear();
    const bool comArquivo = fis.NotasFiscais().Count() > 0;
    const TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(fis, FVenda.NFE_CHAVEACESSO);
    const TSituacaoNFCe::TResposta& r = consulta.Resposta;
    using S = TSituacaoNFCe::TSituacao;
    switch (r.Situacao) {
    case S::Autorizada:
        // What the conversation read is what the row records (GravarRetornoNFe).
        FConsultaAdotada = consulta;
        return comArquivo ? TAdocao::Adotada : TAdocao::AdotadaSemArquivo;
    case S::Denegada:
        TSistemaMensagens::Erro(QStringLiteral("NF-e denegada pela SEFAZ: ") + TSituacaoNFCe::Texto(r)
                                + gravarDenegacao(r, consulta.ProtocoloDenegacao));
        return TAdocao::Parar;
    case S::Desconhecida:
        fis.NotasFiscais().Clear();
        return TAdocao::Construir;
    case S::SemResposta:
    case S::Indefinida:
        break;
    }
    fis.NotasFiscais().Clear();
    TSistemaMensagens::Atencao(
        QStringLiteral("A NF-e %1 já foi enviada antes (chave %2) e a SEFAZ não confirmou a sua situação: %3.\r\n"
                       "%4")
            .arg(FVenda.NUMERO_NOTAFISCAL)
            .arg(FVenda.NFE_CHAVEACESSO,
                 TSituacaoNFCe::Texto(r).isEmpty() ? QStringLiteral("sem resposta") : TSituacaoNFCe::Texto(r),
                 FSomenteConsulta ? QStringLiteral("A NF-e fica somente para consulta, sem alterações, até a SEFAZ "
                                                   "responder; consulte de novo mais tarde na aba \"%1\" da "
                                                   "lista de NF-e, por \"Concluir | F6\".")
                                        .arg(TEstadoNFe::AbaDaChavePendente(FVenda.NFE_SITUACAOCODIGO))
                                  : QStringLiteral("Nada foi gerado nem enviado e a venda continua como estava; "
                                                   "tente transmitir de novo mais tarde.")),
        QStringLiteral("Situação da NF-e"));
    return TAdocao::Parar;
}

void TTransmissaoNFe::avisarSemArquivo()
{
    if (!TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt())) {
        // Issued in contingency and not yet sent: no protocol to name; the computer that has the
        // file sends it.
        TSistemaMensagens::Atencao(
            QStringLiteral("A NF-e %1 foi emitida em contingência (chave %2), ainda não foi enviada à SEFAZ, e a venda "
                           "foi concluída com ela. O arquivo XML da nota está no computador que a emitiu: transmita-a "
                           "de lá, na aba \"Contingência\" da lista de NF-e (\"Alterar | F3\", depois "
                           "\"F3 | Transmitir\").")
                .arg(FVenda.NUMERO_NOTAFISCAL)
                .arg(FVenda.NFE_CHAVEACESSO),
            QStringLiteral("NF-e em contingência"));
        return;
    }
    TSistemaMensagens::Atencao(
        QStringLiteral("A NF-e %1 já estava autorizada pela SEFAZ (chave %2, protocolo %3) e a venda foi concluída "
                       "com ela. O arquivo XML da nota está no computador que a transmitiu: imprima-a e envie-a "
                       "por e-mail de lá.")
            .arg(FVenda.NUMERO_NOTAFISCAL)
            .arg(FVenda.NFE_CHAVEACESSO, FVenda.NFE_PROTOCOLOUSO),
        QStringLiteral("NF-e já autorizada"));
}

bool TTransmissaoNFe::construirDocumento()
{
    TFisNFe& fis = FModulo.FisNFe1();
    try {
        FModulo.GerarNFe(FVenda.CODIGO, FVenda.OPERACAO);
    } catch (const EGeracaoAbortada&) {
        return false;
    } catch (const std::exception& e) {
        // Already shown by the builder.
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("TransmitirNFe"));
        return false;
    }
    // The number's key written ahead, which the authority said it does not hold: built again
    // under the same numeric code, so that the number keeps one key.
    if (FChaveEscrita.size() == 44 && FChaveEscrita.mid(25, 9).toInt() == FVenda.NUMERO_NOTAFISCAL) {
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        nota.NFe().Ide.cNF = FChaveEscrita.mid(35, 8).toInt();
        (void)nota.GerarXML();
    }
    fis.NotasFiscais().Assinar();
    fis.NotasFiscais().Validar();
    QString erros;
    if (!fis.NotasFiscais().ValidarRegrasdeNegocios(erros)) {
        TSistemaMensagens::Erro(RegrasLocaisDFe::Explicar(erros.trimmed(), fis.NotasFiscais().Items(0).NFe()));
        return false;
    }
    FItensSemRetido = FModulo.ItensSemRetido();
    return true;
}

void TTransmissaoNFe::escreverAntecipado(NotaFiscal& nota)
{
    (void)nota.GravarXML();
    TransactionGuard guarda(FConexao.DBConexao);
    // Only over the key the row held when this terminal took its turn. The key goes out again:
    // the draft is read-only until its answer is stored or the authority is asked about it.
    Query q(FConexao.DBConexao,
            QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = :ARQUIVO, NFE_CHAVEACESSO = :CHAVE, "
                           "NFE_CHAVE_NAO_USADA = NULL WHERE CODIGO = :CODIGO "
                           "AND TRIM(COALESCE(NFE_CHAVEACESSO, '')) = :ANTERIOR"));
    q.param(QStringLiteral("ARQUIVO")).setString(nota.NomeArq());
    q.param(QStringLiteral("CHAVE")).setString(nota.NumID());
    q.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    q.param(QStringLiteral("ANTERIOR")).setString(FChaveEscrita);
    TOrdemTravas::NomeandoVenda(FVenda.CODIGO, [&] { q.execute(); });
    if (q.rowsAffected() != 1)
        throw InvalidOperationError(ChaveAlterada());
    guarda.commit();
    FVenda.NFE_ARQUIVO = nota.NomeArq();
    FVenda.NFE_CHAVEACESSO = nota.NumID();
    FChaveEscrita = nota.NumID();
    Checkpoint::reach(QStringLiteral("transmissaonfe.enviar"));
}

TTransmissaoNFe::TEnvio TTransmissaoNFe::enviarDocumento()
{
    TFisNFe& fis = FModulo.FisNFe1();
    NotaFiscal& nota = fis.NotasFiscais().Items(0);
    if (!FRetransmissaoContingencia)
        escreverAntecipado(nota);
    // The one conversation reads the answer: a key held already is asked about, and what the
    // authority holds is what comes back.
    const TConversaSefaz::TResposta r = TConversaSefaz::Enviar(fis, TUtilitarios::GerarLoteNFe());
    using D = TConversaSefaz::TDesfecho;
    switch (r.Desfecho) {
    case D::Autorizada:
        Checkpoint::reach(QStringLiteral("transmissaonfe.autorizada"));
        return TEnvio::Autorizada;
    case D::Denegada:
        fecharEspera();
        TSistemaMensagens::Erro(QStringLiteral("NF-e denegada pela SEFAZ: ") + r.Texto()
                                + gravarDenegacao(r.Situacao(), r.ProtocoloDenegacao));
        return TEnvio::Denegada;
    case D::Retida:
    case D::Desconhecida:
        // Held in a state not confirmed here (a duplicate whose query failed, or found nothing under
        // this key: the number held under another): nothing is closed, billed, posted, printed or
        // mailed, and the sale stays as it was until the situation is asked again.
        fecharEspera();
        {
            QString tecla;
            if (r.Desfecho == D::Retida)
                tecla = FRetransmissaoContingencia
                    ? QStringLiteral("\"F3 | Transmitir\" no assistente (na lista de NF-e, aba \"Contingência\": "
                                     "\"Alterar | F3\")")
                    : QStringLiteral("\"F3 | Transmitir\" no assistente (na lista de NF-e, aba \"Aberta\": "
                                     "\"Concluir | F6\")");
            else if (FRetransmissaoContingencia
                     && TSituacaoVenda::Respostas(TSituacaoVenda::Ler(FConexao.DBConexao, FinVenda)).AguardaFechamento)
                // The document issued in contingency stands: its closing goes on without a send. One
                // closed already (its stock and payment posted) is left as it is: the row offers no F6.
                tecla = QStringLiteral("A venda é concluída (estoque e pagamento) sem enviar a nota de novo por "
                                       "\"Concluir | F6\" na lista de NF-e, aba \"Contingência\"");
            TSistemaMensagens::Atencao(TConversaSefaz::TextoRetida(QStringLiteral("a NF-e %1 (chave %2)")
                                                                       .arg(FVenda.NUMERO_NOTAFISCAL)
                                                                       .arg(FVenda.NFE_CHAVEACESSO),
                                                                   r, tecla),
                                       QStringLiteral("Situação da NF-e"));
        }
        return TEnvio::Retida;
    case D::Recusada:
    case D::SemResposta:
        break;
    }
    fecharEspera();
    TSistemaMensagens::Erro(r.Falha.isEmpty() ? r.Texto() : r.Falha);
    return r.Desfecho == D::SemResposta ? TEnvio::SemResposta : TEnvio::Recusada;
}

QString TTransmissaoNFe::gravarDenegacao(const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo)
{
    // The denial recorded first and alone, with its protocol; then its rest (out of the sales in
    // force, its order open again, its own stock exits returned) in a step of its own. What failed
    // is told with the denial, once, naming the key that finishes it.
    QString falha;
    try {
        falha = TResolucaoVendaNFCe::Denegar(FConexao.DBConexao, FVenda.CODIGO, FVenda.STATUS,
                                             {TSituacaoNFCe::TSituacao::Denegada, AResposta.cStat, AResposta.xMotivo},
                                             AProtocolo, QString::fromUtf8(V::TipoNF::NFE));
    } catch (const std::exception& e) {
        TSistemaMensagens::LogarExcecao(e, QStringLiteral("Denegação da NF-e da venda %1").arg(FVenda.CODIGO));
        return QStringLiteral("\r\nA denegação%1 não foi gravada nesta NF-e: %2\r\n\"F3 | Transmitir\" no assistente "
                              "consulta a SEFAZ e grava a denegação.")
            .arg(AProtocolo.isEmpty() ? QString() : QStringLiteral(" (protocolo %1)").arg(AProtocolo),
                 TClassificacaoErro::Mensagem(e));
    }
    FVenda.NFE_SITUACAOCODIGO = QString::number(AResposta.cStat);
    FVenda.NFE_PROTOCOLOUSO.clear();
    if (!falha.isEmpty())
        return QStringLiteral("\r\n") + falha;
    FVenda.STATUS = QString::fromUtf8(V::Status::DENEGADO);
    // A contingency NF-e closed with its payment: that money is reversed in its own step, offered
    // to the user once the sale's turn is given back (nothing for a draft).
    FEstornoDenegada = true;
    return {};
}

void TTransmissaoNFe::oferecerEstornoDenegada()
{
    if (!std::exchange(FEstornoDenegada, false))
        return;
    fecharEspera();
    if (const QString aviso = TResolucaoVendaNFCe::EstornarDenegada(FVenda.CODIGO, true); !aviso.isEmpty())
        TSistemaMensagens::Atencao(aviso, QStringLiteral("NF-e denegada"));
}

void TTransmissaoNFe::SalvarXMLNFe()
{
    TFisNFe& fis = FModulo.FisNFe1();
    FFalhaArquivo.clear();
    if (!FSemArquivo) {
        // The file first, so that the record names it; a file refused (a full disk, a folder on a
        // share gone) never keeps the authority's answer from its record, which follows anyway.
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        try {
            const bool gravado = nota.NomeArq().isEmpty() ? nota.GravarXML() : nota.GravarXML(nota.NomeArq());
            if (!gravado)
                throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo ") + nota.NomeArq());
        } catch (const std::exception& e) {
            TSistemaMensagens::LogarExcecao(e, QStringLiteral("Arquivo XML da NF-e %1").arg(FVenda.NUMERO_NOTAFISCAL));
            FFalhaArquivo = TClassificacaoErro::Mensagem(e);
        }
    }
    // The authority's answer, alone: no posting or closing that follows can roll it back.
    TransactionGuard guarda(FConexao.DBConexao);
    GravarRetornoNFe();
    Checkpoint::reach(QStringLiteral("transmissaonfe.retorno"));
    guarda.commit();
}

void TTransmissaoNFe::avisarArquivoNaoGravado()
{
    const bool emitida = TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt());
    const QString ato = emitida ? QStringLiteral("a autorização da NF-e %1 (chave %2, protocolo %3)")
                                      .arg(FVenda.NUMERO_NOTAFISCAL)
                                      .arg(FVenda.NFE_CHAVEACESSO, FVenda.NFE_PROTOCOLOUSO)
                                : QStringLiteral("a NF-e %1 emitida em contingência (chave %2)")
                                      .arg(FVenda.NUMERO_NOTAFISCAL)
                                      .arg(FVenda.NFE_CHAVEACESSO);
    fecharEspera();
    TSistemaMensagens::Atencao(
        emitida ? TConversaSefaz::TextoArquivoNaoGravado(ato, FFalhaArquivo,
                                                         QStringLiteral("Sem ele, o DANFE e o e-mail da nota não foram "
                                                                        "feitos."))
                : QStringLiteral("Foi gravada nesta venda %1, mas o seu arquivo XML não foi salvo na pasta de XML (%2): "
                                 "sem ele, ela não pode ser transmitida nem impressa.")
                      .arg(ato, FFalhaArquivo),
        QStringLiteral("Arquivo XML da NF-e"));
}

void TTransmissaoNFe::GravarRetornoNFe()
{
    TFisNFe& fis = FModulo.FisNFe1();
    // The document's answer; for a document adopted by its key alone, the situation query's as the
    // one conversation read it (never the engine's last reply, which a later request replaces).
    TProcNFe proc;
    QString arquivo = FVenda.NFE_ARQUIVO;
    QString chave = FChaveEscrita;
    bool confirmada = true;
    if (FSemArquivo) {
        if (!FConsultaAdotada || FConsultaAdotada->Resposta.Situacao != TSituacaoNFCe::TSituacao::Autorizada)
            throw InvalidOperationError(QStringLiteral("A NF-e %1 não tem resposta de autorização da SEFAZ a gravar: "
                                                       "nada foi gravado.")
                                            .arg(FVenda.NUMERO_NOTAFISCAL));
        proc.cStat = FConsultaAdotada->Resposta.cStat;
        proc.nProt = FConsultaAdotada->ProtocoloAutorizacao;
        proc.xMotivo = FConsultaAdotada->Resposta.xMotivo;
    } else {
        NotaFiscal& nota = fis.NotasFiscais().Items(0);
        proc = nota.NFe().procNFe;
        confirmada = nota.Confirmada();
        arquivo = nota.NomeArq();
        chave = proc.chNFe.isEmpty() ? nota.NumID() : proc.chNFe;
    }
    QString status = FVenda.STATUS;
    if (confirmada)
        status = QLatin1String(V::Status::TRANSMITIDO);
    if (FContigencia)
        status = QLatin1String(V::Status::CONTIGENCIA);
    // In contingency there is no answer: the list's contingency code, so that it can be sent later.
    const QString codigo = FContigencia ? QString::fromLatin1(V::SituacaoCodigo::ContingenciaNFe)
                                        : QString::number(proc.cStat);
    // An answer never lowers the sale's state: a sale closed with its contingency document stays
    // closed (its order billed by it) when that document is authorised later. Written by the
    // send's operation, as the sale's situation allows (TTransicaoVenda).
    TTransicaoVenda::TEscrita escrita;
    escrita.Operacao = TTransicaoVenda::TOperacao::Transmissao;
    escrita.Colunas = {{QStringLiteral("NFE_ARQUIVO"), arquivo, {}},
                       {QStringLiteral("NFE_CHAVEACESSO"), chave, {}},
                       {QStringLiteral("NFE_VALIDADO"), QString::fromLatin1(V::Sim), {}},
                       {QStringLiteral("NFE_ASSINADO"), QString::fromLatin1(V::Sim), {}},
                       {QStringLiteral("NFE_RECIBO"), proc.nProt, {}},
                       {QStringLiteral("NFE_SITUACAOSEFAZ"), proc.xMotivo.left(255), {}},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), codigo, {}},
                       {QStringLiteral("NFE_CERTIFICADO"), fis.Configuracoes().Certificados().NumeroSerie(), {}},
                       {QStringLiteral("NFE_PROTOCOLOUSO"), proc.nProt, {}},
                       {QStringLiteral("NFE_TRANSMITIDO"),
                        QString::fromLatin1(confirmada ? V::Transmitido::SIM : V::Transmitido::NAO), {}}};
    escrita.Ajustar = [status](const TSituacaoVenda::TLeitura& AVenda, QList<TTransicaoVenda::TColuna>& AColunas) {
        AColunas.append({QStringLiteral("STATUS"),
                         AVenda.STATUS == QLatin1String(V::Status::FECHADO) ? AVenda.STATUS : status, {}});
    };
    escrita.Condicao = QStringLiteral("TRIM(COALESCE(NFE_CHAVEACESSO, '')) IN (:ANTERIOR, :CHAVE)");
    escrita.Parametros = {{QStringLiteral("ANTERIOR"), FChaveEscrita}, {QStringLiteral("CHAVE"), chave}};
    if (!TTransicaoVenda::Escrever(FConexao.DBConexao, FVenda.CODIGO, escrita))
        throw InvalidOperationError(ChaveAlterada());
    Query estado(FConexao.DBConexao, QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :CODIGO"));
    estado.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    estado.open();
    FVenda.STATUS = estado.field(0).asString().trimmed();
    estado.close();
    FVenda.NFE_SITUACAOCODIGO = codigo;
    FVenda.NFE_ARQUIVO = arquivo;
    FVenda.NFE_CHAVEACESSO = chave;
    FVenda.NFE_PROTOCOLOUSO = proc.nProt;
}

void TTransmissaoNFe::efeitosColaterais()
{
    // E-mail and printing cannot undo an issued document: each failure is shown and logged, and
    // the postings still run.
    TFisNFe& fis = FModulo.FisNFe1();
    const auto proteger = [](const QString& contexto, const std::function<void()>& passo) {
        try {
            passo();
        } catch (const std::exception& e) {
            TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
            TSistemaMensagens::TratarErro(e, contexto);
        }
    };
    proteger(QStringLiteral("EnviarEmailNFContador"),
             [&] { TUtilitarios::EnviarEmailNFContador(FVenda.CODIGO, fis, false); });
    // The customer's copy is the automatic one: the company's EMAIL_NFE_ENVIA decides (the
    // list's F9 is the user's own choice).
    proteger(QStringLiteral("EnviarEmailNF"), [&] { TUtilitarios::EnviarEmailNF(FVenda.CODIGO, fis, false); });
    proteger(QStringLiteral("ImprimirDANFE"), [&] {
        // Printed from the XML written, as a reprint prints it: never from the model beside it
        // (which may hold what the XML does not carry, such as a rate on an item without base).
        if (QFileInfo(FVenda.NFE_ARQUIVO).isFile()) {
            fis.NotasFiscais().Clear();
            (void)fis.NotasFiscais().LoadFromFile(FVenda.NFE_ARQUIVO);
        }
        // The PDF DANFE writes beside the other printouts, not in the working folder.
        if (TFisDFeDANFeReport* danfe = fis.DANFE(); danfe && danfe->PathPDF().trimmed().isEmpty())
            danfe->setPathPDF(DataRoot::path(QStringLiteral("NFE/PDF")));
        fis.NotasFiscais().Imprimir();
    });
}

void TTransmissaoNFe::LancarCaixaNFe()
{
    FPagamento = TPagamentoNFe::Lancar(FConexao, FVenda.CODIGO, Usuario(), NomeTerminal(FConexao), FCaixaDaVenda);
    if (FPagamento.Caixa > 0)
        FVenda.ID_CAIXA = FPagamento.Caixa;
}

bool TTransmissaoNFe::lancarEFechar()
{
    // The order billed, the payment posted (or set waiting) and the sale closed: all or nothing.
    // The sale's row is locked first and its state read under that lock: a sale found closed
    // (another terminal, a second press, a contingency NF-e sent again) had its money posted or
    // set waiting by its own closing, and nothing of it is posted, moved or set waiting again.
    TransactionGuard guarda(FConexao.DBConexao);
    Query trava(FConexao.DBConexao, QStringLiteral("SELECT STATUS FROM VENDAS WHERE CODIGO = :CODIGO WITH LOCK"));
    trava.param(QStringLiteral("CODIGO")).setInteger(FVenda.CODIGO);
    TOrdemTravas::NomeandoVenda(FVenda.CODIGO, [&] { trava.open(); });
    trava.close();
    // Then, in the one order of locks, its order and its titles before the register or the bank
    // account the payment goes into.
    TOrdemTravas::TravarDaVenda(FConexao.DBConexao, nullptr, FVenda.CODIGO, false);
    const TEstadoNFe::TLeitura estado = TEstadoNFe::Ler(FConexao.DBConexao, FVenda.CODIGO);
    // Closed as its situation reads it: a denial left 'FECHADO' while its rest waits is refused below.
    const bool fechada = TEstadoNFe::Fechada(estado);
    if (!fechada && !TEstadoNFe::ConclusaoPendente(estado)) {
        const QString motivo = TEstadoNFe::MotivoSomenteLeitura(estado);
        throw ESemConclusao(
            (motivo.isEmpty() ? QStringLiteral("A NF-e %1 está na situação %2 (%3).")
                                    .arg(estado.NUMERO_NOTAFISCAL)
                                    .arg(estado.STATUS, estado.NFE_SITUACAOCODIGO)
                              : motivo)
            + QStringLiteral("\r\nA venda dela não é concluída: nada foi lançado no caixa nem faturado."));
    }
    if (!fechada && FVenda.ID_PEDIDO > 0) {
        // Under the order's lock: another sale that billed it meanwhile keeps it, and this
        // closing writes nothing; billed by this sale already (its contingency closing), it stays.
        const QString recusa = TPedidoDaVenda::RecusaFaturar(FConexao.DBConexao, nullptr, Empresa().EMPRESA,
                                                             FVenda.ID_PEDIDO, FVenda.CODIGO);
        if (!recusa.isEmpty())
            throw EFaturamentoRecusado(recusa);
        (void)TPedidoDaVenda::Faturar(FConexao.DBConexao, FVenda.CODIGO);
    }
    if (!fechada)
        LancarCaixaNFe();
    Checkpoint::reach(QStringLiteral("transmissaonfe.caixa"));
    if (!fechada) {
        Query q(FConexao.DBConexao, QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(:NEMPRESA, :NVENDA, :ACAO)"));
        q.param(QStringLiteral("NEMPRESA")).setInteger(Empresa().EMPRESA);
        q.param(QStringLiteral("NVENDA")).setInteger(FinVenda);
        q.param(QStringLiteral("ACAO")).setString(QLatin1String(V::AcaoProcessar::FECHAR));
        // The procedure writes 'FECHADO': the NF-e's closing, as its situation allows it.
        TTransicaoVenda::Escrever(FConexao.DBConexao, FinVenda, TTransicaoVenda::TOperacao::FechamentoNFe,
                                  {{QStringLiteral("STATUS"), QString::fromLatin1(V::Status::FECHADO), {}}},
                                  [&q] { q.execute(); });
        FVenda.STATUS = QString::fromLatin1(V::Status::FECHADO);
    }
    // Once closed the NF-e is a sale in force, and the customer's last sale counts it.
    TUtilitarios::prcRegistrarUltimaVenda(FVenda.ID_CLIENTE, QStringLiteral("NFE"));
    guarda.commit();
    return !fechada;
}

void TTransmissaoNFe::fecharEspera()
{
    try {
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("TTransmissaoNFe::fecharEspera"));
    }
}

bool TTransmissaoNFe::conferirPedido()
{
    if (FVenda.ID_PEDIDO <= 0)
        return true;
    QString recusa;
    {
        TransactionGuard guarda(FConexao.DBConexao);
        recusa = TPedidoDaVenda::RecusaFaturar(FConexao.DBConexao, nullptr, Empresa().EMPRESA, FVenda.ID_PEDIDO,
                                               FVenda.CODIGO);
        guarda.commit();
    }
    if (recusa.isEmpty())
        return true;
    fecharEspera();
    TSistemaMensagens::Atencao(recusa + QStringLiteral("\r\nEsta NF-e não foi transmitida: nada foi enviado à SEFAZ."),
                               QStringLiteral("Pedido de Venda"));
    return false;
}

void TTransmissaoNFe::avisarPagamento()
{
    const QString nota = QStringLiteral("A NF-e %1 foi %2.")
                             .arg(FVenda.NUMERO_NOTAFISCAL)
                             .arg(TFisNFe::CstatConfirmada(FVenda.NFE_SITUACAOCODIGO.toInt())
                                      ? QStringLiteral("autorizada pela SEFAZ (protocolo %1)").arg(FVenda.NFE_PROTOCOLOUSO)
                                      : QStringLiteral("emitida em contingência"));
    const QString valor = FPagamento.Valor.toText(2, true);
    if (FPagamento.Lancamento == TPagamentoNFe::TLancamento::Aguardando) {
        // It waits for this user's register (TPagamentoNFe keys it so); an NF-e older than the
        // recovery's bound is not moved by an opening, only by the list's key.
        const QString usuario = SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString();
        TVendasAguardandoCaixa::TVenda espera;
        espera.EMISSAO = FVenda.EMISSAO;
        const QString quando =
            TVendasAguardandoCaixa::Recente(espera, Clock::today())
                ? QStringLiteral("Ele aguarda e será lançado no próximo caixa que %1 abrir (ou, com um caixa aberto, "
                                 "por \"Lançar no Caixa | F10\" na lista de NF-e).")
                      .arg(usuario)
                : QStringLiteral("Ele aguarda: a NF-e tem mais de %1 dias e a abertura de um caixa não o lança; com um "
                                 "caixa aberto, lance-o por \"Lançar no Caixa | F10\" na lista de NF-e.")
                      .arg(TVendasAguardandoCaixa::DiasRecentes);
        TSistemaMensagens::Atencao(
            nota + QStringLiteral("\r\nO usuário %1 não tem caixa aberto agora: o pagamento de R$ %2 (%3) não foi "
                                  "lançado em caixa nenhum. ")
                       .arg(usuario, valor, FPagamento.Especie)
                + quando,
            QStringLiteral("Pagamento aguardando caixa"));
    } else if (FPagamento.Lancamento == TPagamentoNFe::TLancamento::Caixa && FPagamento.DaVenda) {
        TSistemaMensagens::Informar(nota + QStringLiteral("\r\nO usuário %1 não tem caixa aberto: o pagamento de R$ %2 "
                                                          "(%3) foi lançado no caixa %4, do usuário %5, anotado na "
                                                          "NF-e, que está aberto.")
                                               .arg(SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString(), valor,
                                                    FPagamento.Especie)
                                               .arg(FPagamento.Caixa)
                                               .arg(FPagamento.UsuarioDoCaixa));
    } else if (FPagamento.Lancamento == TPagamentoNFe::TLancamento::Caixa && FPagamento.CaixaDaVenda > 0
               && FPagamento.Caixa != FPagamento.CaixaDaVenda) {
        // The draft named another register (its creator's, or one closed since): the message names
        // the one the money went into, the transmitting user's.
        TSistemaMensagens::Informar(nota + QStringLiteral("\r\nO pagamento de R$ %1 (%2) foi lançado no caixa %3, do "
                                                          "usuário %4, que transmitiu a NF-e (e não no caixa %5, "
                                                          "anotado no rascunho).")
                                               .arg(valor, FPagamento.Especie)
                                               .arg(FPagamento.Caixa)
                                               .arg(SessaoUsuario ? SessaoUsuario->NomeUsuario() : QString())
                                               .arg(FPagamento.CaixaDaVenda));
    }
}

TTransmissaoNFe::TChavePendente TTransmissaoNFe::ConsultarChavePendente()
{
    FSomenteConsulta = true;
    try {
        if (FinVenda <= 0 || !lerVenda())
            return TChavePendente::NaoPendente;
        if (!TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda)))
            return TChavePendente::NaoPendente;
        if (TConfiguracaoFiscal::RecusarSemAmbiente(Empresa(), QStringLiteral("NF-e")))
            return TChavePendente::Pendente;
        // The sale's turn, as a transmission takes it: an answer "not held" is final only while
        // nobody sends the key; the sale is read again as the turn finds it.
        std::optional<TVezDoEnvio> vez;
        vez.emplace(FConexao.DBConexao, FinVenda, NomeTerminal(FConexao));
        if (!lerVenda() || !TEstadoNFe::ChavePendente(TEstadoNFe::Ler(FConexao.DBConexao, FinVenda)))
            return TChavePendente::NaoPendente;
        FChaveEscrita = FVenda.NFE_CHAVEACESSO;
        FSemArquivo = false;
        FContigencia = false;
        FRetransmissaoContingencia = false;
        switch (adotarDocumentoAnterior()) {
        case TAdocao::Construir: {
            // Nothing there under the key: the draft may be changed again; a later send of the
            // same number goes out under the same key, asked about again first.
            TransactionGuard guarda(FConexao.DBConexao);
            Query q(FConexao.DBConexao,
                    QStringLiteral("UPDATE VENDAS SET NFE_CHAVE_NAO_USADA = :CHAVE WHERE CODIGO = :CODIGO AND "
                                   "TRIM(COALESCE(NFE_CHAVEACESSO, '')) = :CHAVE AND "
                                   "TRIM(COALESCE(NFE_PROTOCOLOUSO, '')) = ''"));
            q.param(QStringLiteral("CHAVE")).setString(FChaveEscrita);
            q.param(QStringLiteral("CODIGO")).setInteger(FinVenda);
            TOrdemTravas::NomeandoVenda(FinVenda, [&] { q.execute(); });
            guarda.commit();
            return TChavePendente::Livre;
        }
        case TAdocao::AdotadaSemArquivo:
            FSemArquivo = true;
            break;
        case TAdocao::Adotada:
            break;
        case TAdocao::Parar:
            fecharEspera();
            return TChavePendente::Pendente;
        }
        // The adoption writes the outcome first: the notice names the protocol it stored.
        const auto aviso = [this](bool) {
            TSistemaMensagens::Informar(
                QStringLiteral("A NF-e %1 já estava autorizada pela SEFAZ (chave %2, protocolo %3): ela foi "
                               "registrada como autorizada e não pode mais ser alterada.")
                    .arg(FVenda.NUMERO_NOTAFISCAL)
                    .arg(FVenda.NFE_CHAVEACESSO, FVenda.NFE_PROTOCOLOUSO),
                QStringLiteral("NF-e já autorizada"));
        };
        // A closing refused (the sale no longer gives the document, its order billed elsewhere)
        // was told once by concluir: the callers show nothing more of it.
        return concluirEDevolverVez(false, vez, aviso) ? TChavePendente::Adotada : TChavePendente::AdotadaSemConclusao;
    } catch (const std::exception& e) {
        fecharEspera();
        TSistemaMensagens::TratarErro(e, QStringLiteral("ConsultarChavePendente"));
        return TChavePendente::Pendente;
    }
}

TTransmissaoNFe::TChavePendente TTransmissaoNFe::ConsultarSePendente(Connection& AConexao, int AVenda)
{
    if (AVenda <= 0)
        return TChavePendente::NaoPendente;
    const TEstadoNFe::TLeitura estado = TEstadoNFe::Ler(AConexao, AVenda);
    if (!estado.Existe || !TEstadoNFe::ChavePendente(estado))
        return TChavePendente::NaoPendente;
    if (!dmConexao || !dmNFe)
        return TChavePendente::Pendente;
    TTransmissaoNFe t(*dmConexao, *dmNFe, AVenda);
    return t.ConsultarChavePendente();
}
