#include "fiscal/nfce/TNFCeService.h"

#include <optional>
#include <utility>

#include <QFileInfo>
#include <QHash>

#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "core/TUtilitarios.h"
#include "core/TVezVenda.h"
#include "core/TdmConexao.h"
#include "core/VerificacaoInternet.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/RegrasLocaisDFe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "fiscal/nfce/TGeradorNFCe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "fiscal/sefaz/TSituacaoNFCe.h"
#include "fiscal/venda/VocabularioVenda.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/autorizacao/TNFeRecepcao.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TDenegacaoRegistrada.h"
#include "pos/venda/TNumerosAbandonados.h"
#include "pos/venda/TTravaVenda.h"

namespace {

const QString TituloEspera = QStringLiteral("Processando NFC-e");
const QString TituloEnvio = QStringLiteral("Enviando NFC-e");

namespace V = VocabularioVenda;

bool CodigoFinal(int c)
{
    return c == 100 || c == 110 || c == 150 || c == 301 || c == 302;
}

QString Texto(const std::exception& e)
{
    return TClassificacaoErro::Mensagem(e);
}

// The counter's write of its sale's row, through the sale's situation (TTransicaoVenda): under
// the row's lock, only as the operation may move it.
void PostarPelaSituacao(EditBuffer& AVenda, TTransicaoVenda::TOperacao AOperacao)
{
    TTransicaoVenda::Escrever(dmConexao->DBConexao, AVenda.field(QStringLiteral("CODIGO")).asInteger(), AOperacao,
                              TTransicaoVenda::ColunasPendentes(AVenda), [&AVenda] { AVenda.post(); });
}

// A failure the issue survives, kept in the system log.
void RegistrarErro(const QString& acao, const QString& texto)
{
    TGerenciadorLog::LogarSistema(0, QStringLiteral("FISCAL"), QStringLiteral("NFCE"), acao, texto, TNivelLog::nlError);
}

} // namespace

TNFCeService::TNFCeService(TModuloPDV& AModuloPDV, ServicosPDV::TTelaVenda ATela)
    : FModuloPDV(AModuloPDV), FTela(std::move(ATela)), FisNFe(AModuloPDV.FisNFe1()), FisMail(AModuloPDV.FisMail1()),
      FFisPosPrinter(std::make_unique<TFisPosPrinter>())
{
    FisNFeDANFeESCPOS = dynamic_cast<TFisNFeDANFeESCPOS*>(AModuloPDV.FisNFeDANFeESCPOS1());
    FisNFeDANFCeFortes = dynamic_cast<TFisNFeDANFCEFR*>(AModuloPDV.FisNFeDANFCeFortes1());
    FisNFe.OnStatusChange = [this](TFisNFe& s) { FisNFeStatusChange(s); };
    FisNFe.OnTransmitError = [this](int http, int interno, const QString&, const QString&, const QString&,
                                    bool& retentar, bool&) { FisNFeTransmitError(http, interno, retentar); };
    ConfigurarImpressora();
}

TNFCeService::~TNFCeService()
{
    FisNFe.OnStatusChange = nullptr;
    FisNFe.OnTransmitError = nullptr;
    if (FisNFeDANFeESCPOS && FisNFeDANFeESCPOS->PosPrinter() == FFisPosPrinter.get())
        FisNFeDANFeESCPOS->setPosPrinter(&FModuloPDV.FisPosPrinter1);
    FGerador.reset();
    FFisPosPrinter.reset();
}

NotaFiscal& TNFCeService::Nota() const
{
    return FisNFe.NotasFiscais().Items(0);
}

void TNFCeService::Status(const QString& ATexto)
{
    TSistemaMensagens::MsgEsperar(TituloEspera, ATexto, true);
}

void TNFCeService::Erro(const QString& ATexto)
{
    if (OnNFCeError)
        OnNFCeError(ATexto);
}

bool TNFCeService::NFCeEnviar(const TVendaFiscalInfo& AVenda)
{
    if (!AVenda.TipoVendaFiscal) {
        Erro(QStringLiteral("Venda não é fiscal"));
        return false;
    }
    if (AVenda.NaturezaFiscal != QLatin1String(V::TipoNF::NFCE)) {
        Erro(QStringLiteral("Natureza fiscal não é NFC-e"));
        return false;
    }
    // The written-ahead file must be committed before the document leaves: a caller's open
    // transaction would hold it back (and be committed with it).
    if (dmConexao && dmConexao->DBConexao.inTransaction())
        throw InvalidOperationError(QStringLiteral("NFCeEnviar chamado com transação aberta"));
    // Nothing is built or sent for a company without an environment: never production by default.
    if (!SessaoEmpresa->DadosEmpresa().NFeConfigurada()) {
        Erro(TConfiguracaoFiscal::MensagemSemAmbiente());
        return false;
    }

    // The sale's turn with the authority, taken the one way every request takes it, from the first
    // question about its document to the record of the answer: the office's lists resending,
    // recovering or cancelling this sale meanwhile are told at once that the counter transmits it,
    // and this counter is told so while another terminal holds it (nothing built or sent).
    std::optional<TVezVenda> vez;
    VezOcupada = false;
    FalhaDita = false;
    QString falhaArquivo;
    if (dmConexao && AVenda.IDVenda > 0) {
        try {
            vez.emplace(dmConexao->DBConexao, AVenda.IDVenda, TVezVenda::TerminalAtual(),
                        TVezVenda::TAcao::Transmissao);
        } catch (const EVendaEmConversa& e) {
            VezOcupada = true;
            Erro(e.mensagem());
            return false;
        }
    }

    bool sucesso = false;
    int status = 0;
    int tentativa = 0;
    int numero = AVenda.NumeroNotaFiscal;
    bool novaTentativa = false;
    bool duplicidadePendente = false;

    TGeradorNFCe::CarregarCliente(mCliente, AVenda.IDCliente, AVenda.CPFCNPJCliente);

    ConfigurarImpressora();
    const TDadosEmpresa empresa = SessaoEmpresa->DadosEmpresa();
    const TDadosTerminal terminal = SessaoEmpresa->TerminalAtual();
    FGerador = std::make_unique<TGeradorNFCe>(FisNFe, mCliente, empresa, terminal, *FModuloPDV.QryVenda,
                                              *FModuloPDV.QryVendaItem, *FModuloPDV.QryGetCartao);
    FItensSemRetido.clear();

    FContigencia = !VerificacaoInternet::Conectado(QStringLiteral("NFC-e venda: emitida em contingência"));
    if (FContigencia)
        Status(QStringLiteral("Modo contingência detectado..."));

    // A document this sale already wrote ahead for its number: the authority is asked first,
    // and an old on-line document is never sent again as it stands (the authority refuses an
    // on-line NFC-e issued more than 5 minutes before it arrives).
    bool reaproveitar = CarregarDocumentoDaVenda(numero);
    bool encerrarAntes = false;
    int cNFMantido = 0;
    // A document of this sale built again here (from the sale as it is now) is judged as a new one.
    bool reconstruido = false;
    if (reaproveitar && Nota().Confirmada()) {
        AvisarSeDiferente();
        Status(QStringLiteral("Documento já autorizado! Imprimindo cupom..."));
        ImprimirComAviso();
        sucesso = true;
        status = Nota().cStat();
        tentativa = 1;
    } else if (reaproveitar && Nota().NFe().Ide.tpEmis == TFisTipoEmissao::teOffLine) {
        // Issued off-line already: completed as contingency (stored, printed); the lists send it.
        // The screen prints only after the sale's final commit, so the document of a sale still
        // open was never printed: when the sale changed since (items, totals, payments, customer)
        // it is built again first, with the same number and numeric code.
        FContigencia = true;
        if (!ImprimirAoEmitir)
            reconstruido = RefazerContingenciaSeDiferente(numero);
    } else if (reaproveitar && FContigencia) {
        // The on-line document may be at the authority: its contingency twin keeps number and code.
        GerarContingencia(numero);
        reconstruido = true;
    } else if (reaproveitar) {
        Status(QStringLiteral("Verificando situação do documento..."));
        const TSituacaoNFCe::TResposta situacao = ConsultarSituacao();
        switch (situacao.Situacao) {
        case TSituacao::Autorizada:
            AvisarSeDiferente();
            Status(QStringLiteral("Documento já autorizado! Imprimindo cupom..."));
            ImprimirComAviso();
            sucesso = true;
            status = situacao.cStat;
            tentativa = 1;
            break;
        case TSituacao::Denegada:
            GravarDenegacao(situacao, FProtocoloDenegacao, numero);
            encerrarAntes = true;
            break;
        case TSituacao::Desconhecida:
            // Not at the authority (never received, or rejected): built again from the sale as it
            // is now, with the same number, numeric code (so the same key) and a fresh issue time.
            cNFMantido = Nota().NFe().Ide.cNF;
            reaproveitar = false;
            break;
        case TSituacao::SemResposta:
            Status(QStringLiteral("Falha na transmissão. Processando em contingência..."));
            FContigencia = true;
            GerarContingencia(numero);
            reconstruido = true;
            break;
        case TSituacao::Indefinida:
            // The authority may hold it: nothing new is built or sent; the next attempt asks again.
            Erro(QStringLiteral("Não foi possível confirmar a situação da NFC-e nº %1 na SEFAZ (%2). A venda continua "
                                "pendente com a mesma chave; conclua novamente para consultar outra vez.")
                     .arg(numero)
                     .arg(TSituacaoNFCe::Texto(situacao)));
            encerrarAntes = true;
            break;
        }
    }
    if (encerrarAntes) {
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
        return false;
    }

    while (!sucesso) {
        ++tentativa;
        novaTentativa = false;
        bool consultar = false;
        bool encerrar = false;
        bool duplicidadeAberta = false;
        Status(tentativa == 1 ? QStringLiteral("Gerando documento fiscal nº %1...").arg(numero)
                              : QStringLiteral("Nova tentativa (%1/%2) - NFCe nº %3...")
                                    .arg(tentativa)
                                    .arg(MaxTentativas)
                                    .arg(numero));
        const QString lote = TUtilitarios::GerarLoteNFe();
        const bool construido = !reaproveitar || reconstruido;
        if (!reaproveitar)
            Gerar(numero, FContigencia, cNFMantido);
        reaproveitar = false;
        reconstruido = false;
        cNFMantido = 0;
        // What the authority would refuse never leaves nor prints, on-line or in contingency (a
        // document of this sale written before was judged when it was built).
        if (const QString recusa = construido ? RegrasLocaisDFe::Recusa(Nota()) : QString(); !recusa.isEmpty()) {
            Erro(QStringLiteral("A NFC-e nº %1 não foi emitida nem impressa: ").arg(numero) + recusa
                 + QStringLiteral("\r\nA venda continua aberta: corrija o cadastro e conclua de novo."));
            TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
            return false;
        }

        try {
            if (FContigencia) {
                Status(QStringLiteral("Processando em modo contingência..."));
                EscreverAntes();
                Status(QStringLiteral("Imprimindo cupom em contingência..."));
                ImprimirComAviso();
                sucesso = true;
                status = StatusContingencia;
            } else {
                EscreverAntes();
                if (FisNFeDANFeESCPOS)
                    FisNFeDANFeESCPOS->Opcoes.ViaConsumidor = true;
                // The one conversation sends and reads the answer: a key held already (a
                // duplicate, or denied) is asked about and what the authority holds comes back.
                const TConversaSefaz::TResposta resposta = TConversaSefaz::Enviar(FisNFe, lote);
                Checkpoint::reach(QStringLiteral("nfce.envio.respondido"));
                consultar = resposta.Duplicidade;

                using D = TConversaSefaz::TDesfecho;
                switch (resposta.Desfecho) {
                case D::Autorizada:
                    Status(consultar ? QStringLiteral("Documento já autorizado! Imprimindo cupom...")
                                     : QStringLiteral("NFCe autorizada! Imprimindo cupom..."));
                    ImprimirComAviso();
                    sucesso = true;
                    status = resposta.cStat;
                    break;
                case D::Denegada:
                    GravarDenegacao(resposta.Situacao(), resposta.ProtocoloDenegacao, numero);
                    encerrar = true;
                    break;
                case D::Desconhecida:
                    // After a duplicate, the only answer that frees the sale for a document of a
                    // new number; a plain rejection ends the attempts.
                    if (consultar) {
                        novaTentativa = true;
                    } else {
                        Erro(QStringLiteral("Erro na transmissão: %1").arg(resposta.Texto()));
                        encerrar = true;
                    }
                    break;
                case D::Retida:
                    // The key may be held: the sale keeps it, no number is taken; the next attempt
                    // (or the list) asks again.
                    duplicidadeAberta = true;
                    Erro(TConversaSefaz::TextoRetida(QStringLiteral("a NFC-e nº %1").arg(numero), resposta,
                                                     QStringLiteral("\"F5 - Concluir Venda\" nesta venda")));
                    encerrar = true;
                    break;
                case D::Recusada:
                    Erro(QStringLiteral("Erro na transmissão: %1").arg(resposta.Texto()));
                    encerrar = true;
                    break;
                case D::SemResposta:
                    Status(QStringLiteral("Falha na transmissão. Processando em contingência..."));
                    FContigencia = true;
                    GerarContingencia(numero);
                    EscreverAntes();
                    Status(QStringLiteral("Imprimindo cupom em contingência..."));
                    ImprimirComAviso();
                    sucesso = true;
                    status = StatusContingencia;
                    break;
                }
            }

            if (novaTentativa && tentativa < MaxTentativas) {
                Status(QStringLiteral("Gerando nova numeração..."));
                try {
                    numero = NovoNumero(numero);
                    if (FTela.DefinirNumeroNFCe)
                        FTela.DefinirNumeroNFCe(numero);
                    Checkpoint::reach(QStringLiteral("nfce.numero.novo"));
                } catch (const std::exception& e) {
                    Erro(QStringLiteral("Erro ao gerar novo número NFCe: ") + Texto(e));
                    novaTentativa = false;
                    encerrar = true;
                }
            }
        } catch (const EGeracaoAbortada&) {
            // The builder's warning was shown; the attempts end without a further message.
            encerrar = true;
            novaTentativa = false;
        } catch (const std::exception& e) {
            Erro(QStringLiteral("Erro na tentativa %1: %2").arg(tentativa).arg(Texto(e)));
            encerrar = true;
            novaTentativa = false;
        }

        falhaArquivo.clear();
        try {
            if (FisNFe.NotasFiscais().Count() > 0)
                FisNFe.NotasFiscais().GravarXML();
        } catch (const std::exception& e) {
            // The answer stands and is recorded below; the cashier is told of the file after it.
            falhaArquivo = Texto(e);
            RegistrarErro(QStringLiteral("NFCE_GRAVAR_XML"), falhaArquivo);
        }

        duplicidadePendente = consultar && !sucesso && (novaTentativa || duplicidadeAberta);
        if (encerrar || !novaTentativa || tentativa >= MaxTentativas)
            break;
    }
    // The attempts ended on a duplicate the authority's situation did not resolve: the office
    // lists the sale under "Duplicidade".
    if (!sucesso && duplicidadePendente) {
        try {
            EditarVenda();
            FModuloPDV.QryVenda->setValue(QStringLiteral("NFE_SITUACAOCODIGO"),
                                          QString::fromUtf8(V::SituacaoCodigo::Duplicidade));
            PostarPelaSituacao(*FModuloPDV.QryVenda, TTransicaoVenda::TOperacao::ConclusaoBalcao);
        } catch (const std::exception& e) {
            RegistrarErro(QStringLiteral("NFCE_DUPLICIDADE"), Texto(e));
        }
    }

    if (sucesso) {
        Status(QStringLiteral("Documento processado com sucesso!"));
        if (CodigoFinal(status) || status == StatusContingencia || FContigencia) {
            if (!GravarRetornoDito(numero))
                return false;
            if (!falhaArquivo.isEmpty())
                AvisarArquivoNaoGravado(numero, falhaArquivo);
        }
        // Issued (authorised or stored in contingency): told once, outside any transaction.
        if (const QString semRetido = GeracaoDFe::MsgSemRetido(std::exchange(FItensSemRetido, {})); !semRetido.isEmpty())
            TSistemaMensagens::Avisar(semRetido, QStringLiteral("ICMS-ST retido"));
        if (OnNFCeSuccess) {
            const QString chave = FisNFe.NotasFiscais().Count() > 0 ? Nota().NumID() : QString();
            OnNFCeSuccess(chave.isEmpty() ? QStringLiteral("NFC-e processada com sucesso") : chave);
        }
    } else {
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
        // A denial was told as it is, once: no generic box follows it.
        if (FalhaDita)
            return false;
        if (tentativa < MaxTentativas)
            TSistemaMensagens::Informar(QStringLiteral("Erro ao processar NFC-e.\r\nTente novamente."), QStringLiteral("Erro"));
        else
            TSistemaMensagens::Informar(QStringLiteral("Não foi possível processar a NFC-e após várias tentativas.\r\n"
                                                       "Verifique a conexão com a internet e tente novamente."),
                                        QStringLiteral("Erro na NFC-e"));
    }
    return sucesso;
}

bool TNFCeService::CarregarDocumentoDaVenda(int ANumero)
{
    EditBuffer& venda = *FModuloPDV.QryVenda;
    if (!venda.isOpen() || !venda.hasCurrent())
        return false;
    const QString arquivo = venda.field(QStringLiteral("NFE_ARQUIVO")).asString().trimmed();
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return false;
    try {
        TNotasFiscais& notas = FisNFe.NotasFiscais();
        notas.Clear();
        if (!notas.LoadFromFile(arquivo) || notas.Count() != 1) {
            notas.Clear();
            return false;
        }
        const TNFe& nfe = Nota().NFe();
        const QString cnpj = SessaoEmpresa->DadosEmpresa().CNPJ;
        QString digitos;
        for (const QChar c : cnpj)
            if (c.isDigit())
                digitos += c;
        const bool daVenda = nfe.Ide.modelo == 65 && nfe.Ide.nNF == ANumero && nfe.Emit.CNPJCPF == digitos
            && !nfe.signature.SignatureValue.isEmpty();
        if (!daVenda) {
            notas.Clear();
            return false;
        }
        Nota().setNomeArq(arquivo);
        return true;
    } catch (const std::exception& e) {
        // An unreadable file is not this sale's document: a new one is built.
        RegistrarErro(QStringLiteral("NFCE_ARQUIVO_ILEGIVEL"), arquivo + QStringLiteral(": ") + Texto(e));
        FisNFe.NotasFiscais().Clear();
        return false;
    }
}

TSituacaoNFCe::TResposta TNFCeService::ConsultarSituacao()
{
    const TConversaSefaz::TConsulta consulta = TConversaSefaz::Consultar(FisNFe);
    FProtocoloDenegacao = consulta.ProtocoloDenegacao;
    return consulta.Resposta;
}

int TNFCeService::NovoNumero(int AAnterior)
{
    // The new number, the sale row and the number left behind in one transaction: a crash keeps
    // either the old number on the sale or the new one with the old recorded, never neither.
    const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
    const int venda = FModuloPDV.QryVenda->field(QStringLiteral("CODIGO")).asInteger();
    const QString serie = FModuloPDV.QryVenda->field(QStringLiteral("SERIE")).asString();
    if (FModuloPDV.QryVenda->isEditing())
        FModuloPDV.QryVenda->cancel();
    int numero = 0;
    {
        TransactionGuard guarda(dmConexao->FDTransacao);
        numero = TUtilitarios::GetNumeroNFCe(empresa.EMPRESA);
        // The earlier number's document is left behind: the row names none until the new one is
        // written ahead.
        // The new number comes with the series of the sequence it was taken from, over the open
        // sale only.
        TTransicaoVenda::TEscrita escrita;
        escrita.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        escrita.Colunas = {{QStringLiteral("NUMERO_NOTAFISCAL"), numero, {}},
                           {QStringLiteral("NFE_ARQUIVO"), {}, {}},
                           {QStringLiteral("NFE_CHAVEACESSO"), {}, {}},
                           {QStringLiteral("NFE_SITUACAOCODIGO"), QString::fromUtf8(V::SituacaoCodigo::VendaAberta), {}},
                           {QStringLiteral("SERIE"), {},
                            QStringLiteral("COALESCE((SELECT NFCE_SERIE FROM CONFIG_EMPRESAS WHERE EMPRESA = :E), SERIE)")}};
        escrita.Condicao = QStringLiteral("STATUS = 'ABERTO'");
        escrita.Parametros = {{QStringLiteral("E"), empresa.EMPRESA}};
        if (!TTransicaoVenda::Escrever(dmConexao->DBConexao, venda, escrita))
            throw InvalidOperationError(TTravaVenda::MensagemMudou(venda));
        TNumerosAbandonados::Registrar(dmConexao->DBConexao, {empresa.EMPRESA, serie.trimmed().isEmpty()
                                                                                   ? empresa.NFCE_SERIE
                                                                                   : serie,
                                                              AAnterior, TNumerosAbandonados::MotivoNovaTentativa, venda});
        guarda.commit();
    }
    if (FTela.ReabrirTabela)
        FTela.ReabrirTabela();
    return numero;
}

namespace
{
// "Dinheiro R$ 150,00, Cheque R$ 100,00, troco R$ 50,00" from PagamentosDeclarados' lines.
QString TextoPagamentos(const QStringList& linhas)
{
    static const QHash<int, QString> nomes{
        {static_cast<int>(TnfFormaPagamento::fpDinheiro), QStringLiteral("Dinheiro")},
        {static_cast<int>(TnfFormaPagamento::fpCheque), QStringLiteral("Cheque")},
        {static_cast<int>(TnfFormaPagamento::fpCartaoCredito), QStringLiteral("Cartão de Crédito")},
        {static_cast<int>(TnfFormaPagamento::fpCartaoDebito), QStringLiteral("Cartão de Débito")},
        {static_cast<int>(TnfFormaPagamento::fpCreditoLoja), QStringLiteral("Crediário")},
        {static_cast<int>(TnfFormaPagamento::fpPagamentoInstantaneoEstatico), QStringLiteral("PIX")}};
    QStringList r;
    for (const QString& l : linhas) {
        const QString chave = l.section(u'=', 0, 0);
        const QString valor = l.section(u'=', 1);
        if (chave == u"vTroco")
            r << QStringLiteral("troco R$ ") + valor;
        else
            r << nomes.value(chave.toInt(), QStringLiteral("forma ") + chave) + QStringLiteral(" R$ ") + valor;
    }
    return r.join(QStringLiteral(", "));
}
} // namespace

void TNFCeService::AvisarSeDiferente()
{
    // The authorised document stands as the authority holds it; a sale changed since it was
    // written is told to the operator, who may void it and sell again.
    const TNFe& nfe = Nota().NFe();
    const EditBuffer& venda = *FModuloPDV.QryVenda;
    const EditBuffer& itens = *FModuloPDV.QryVendaItem;
    // The sale's items as the builder sums them.
    int quantidade = 0;
    Currency totalItens;
    for (int linha = 0; linha < itens.rowCount(); ++linha) {
        if (itens.model().field(linha, QStringLiteral("STATUS")).asString() == u"C")
            continue;
        ++quantidade;
        totalItens += (itens.model().field(linha, QStringLiteral("QUANTIDADE")).asCurrency() *
                       itens.model().field(linha, QStringLiteral("VLR_UNIT")).asCurrency())
                          .arredondarABNT(2) -
                      itens.model().field(linha, QStringLiteral("VLR_DESCONTO")).asCurrency().arredondarABNT(2);
    }
    QString documento;
    for (const QChar c : venda.field(QStringLiteral("CLIENTE_CPFCNPJ")).asString())
        if (c.isDigit())
            documento += c;
    const bool total = nfe.Total.ICMSTot.vNF == totalItens;
    const bool quantos = nfe.Det.Count() == quantidade;
    const bool cliente = documento.isEmpty() || nfe.Dest.CNPJCPF == documento;
    // The payments too, before anything is posted: the register posts what the sale stores, and
    // the cashier is told when the authority's document declares other kinds or amounts.
    const QStringList declarados = TGeradorNFCe::PagamentosDeclarados(nfe);
    const QStringList daVenda = FGerador ? FGerador->PagamentosDaVenda() : declarados;
    if (declarados != daVenda)
        TSistemaMensagens::Atencao(
            QStringLiteral("A NFC-e nº %1 já estava autorizada pela SEFAZ (chave %2) com outros pagamentos: a nota "
                           "declara %3 e a venda registra %4. O caixa recebe o que a venda registra; confira os "
                           "pagamentos com o cliente e, se preciso, cancele a NFC-e e venda novamente.")
                .arg(nfe.Ide.nNF)
                .arg(Nota().NumID(), TextoPagamentos(declarados), TextoPagamentos(daVenda)),
            QStringLiteral("NFC-e já autorizada"));
    if (total && quantos && cliente)
        return;
    TSistemaMensagens::Atencao(
        QStringLiteral("A NFC-e nº %1 já estava autorizada pela SEFAZ (chave %2) com os dados de antes da última "
                       "alteração da venda: total autorizado R$ %3, %4 item(ns), destinatário %5. A venda foi "
                       "concluída com a nota autorizada; confira-a e, se preciso, cancele a NFC-e e venda novamente.")
            .arg(nfe.Ide.nNF)
            .arg(Nota().NumID(), nfe.Total.ICMSTot.vNF.toText(2))
            .arg(nfe.Det.Count())
            .arg(nfe.Dest.CNPJCPF.isEmpty() ? QStringLiteral("não identificado") : nfe.Dest.CNPJCPF),
        QStringLiteral("NFC-e já autorizada"));
}

void TNFCeService::GerarContingencia(int ANumero)
{
    const int cNF = FisNFe.NotasFiscais().Count() > 0 ? Nota().NFe().Ide.cNF : 0;
    Gerar(ANumero, true, cNF);
}

void TNFCeService::Gerar(int ANumero, bool AContingencia, int ACodigoNumerico)
{
    FGerador->GerarNFCe(ANumero, AContingencia, ACodigoNumerico);
    AplicarTributosDANFCe(FisNFeDANFCeFortes, FGerador->Tributos());
    AplicarTributosDANFCe(FisNFeDANFeESCPOS, FGerador->Tributos());
    FItensSemRetido = FGerador->ItensSemRetido();
}

bool TNFCeService::RefazerContingenciaSeDiferente(int ANumero)
{
    const QString escrito = TGeradorNFCe::ConteudoDaVenda(Nota().NFe());
    GerarContingencia(ANumero);
    // The same sale: the stored document stands as it was written.
    if (TGeradorNFCe::ConteudoDaVenda(Nota().NFe()) != escrito)
        return true;
    (void)CarregarDocumentoDaVenda(ANumero);
    return false;
}

void TNFCeService::EscreverAntes()
{
    NotaFiscal& nota = Nota();
    nota.Assinar();
    nota.Validar();
    nota.GravarXML();
    Checkpoint::reach(QStringLiteral("nfce.escrita.antes"));
    EditarVenda();
    EditBuffer& venda = *FModuloPDV.QryVenda;
    venda.setValue(QStringLiteral("NFE_ARQUIVO"), nota.NomeArq());
    venda.setValue(QStringLiteral("NFE_CHAVEACESSO"), nota.NumID());
    // Written ahead, no answer yet: the office lists it under "Gravados" until the answer is
    // written (and keeps it there when the issue fails, to be sent again).
    const QString codigo = venda.field(QStringLiteral("NFE_SITUACAOCODIGO")).asString().trimmed();
    if (codigo.isEmpty() || codigo == QLatin1String(V::SituacaoCodigo::VendaAberta)
        || codigo == QLatin1String(V::SituacaoCodigo::Duplicidade))
        venda.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), QString::fromUtf8(V::SituacaoCodigo::Gravada));
    PostarPelaSituacao(venda, TTransicaoVenda::TOperacao::ConclusaoBalcao);
    Checkpoint::reach(QStringLiteral("nfce.escrita.gravada"));
}

void TNFCeService::EditarVenda()
{
    if (FTela.ReabrirTabela)
        FTela.ReabrirTabela();
    EditBuffer& venda = *FModuloPDV.QryVenda;
    if (!venda.hasCurrent())
        throw InvalidOperationError(QStringLiteral("Venda não encontrada após reabrir tabela"));
    if (!venda.isEditing())
        venda.edit();
}

void TNFCeService::GravarDenegacao(const TSituacaoNFCe::TResposta& AResposta, const QString& AProtocolo, int ANumero)
{
    // Recorded first and alone, with its protocol, in a transaction of its own (never through the
    // screen's buffer): the sale stays on the screen as denied and its F5 ends it (its stock and
    // order back, its payments settled: TResolucaoVendaNFCe). Told once, as it is.
    FalhaDita = true;
    TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
    const int venda = FModuloPDV.QryVenda->field(QStringLiteral("CODIGO")).asInteger();
    const QString protocolo = AProtocolo.isEmpty() ? QString() : QStringLiteral(", protocolo %1").arg(AProtocolo);
    try {
        EditBuffer& buffer = *FModuloPDV.QryVenda;
        if (buffer.isEditing())
            buffer.cancel();
        Connection& conexao = ConexaoDoPrograma();
        const TSituacaoVenda::TLeitura lida = TSituacaoVenda::Ler(conexao, venda);
        TDenegacaoRegistrada::Registrar(conexao, venda, lida.STATUS, AResposta.cStat, AResposta.xMotivo, AProtocolo,
                                        false);
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("NFCE_DENEGADA"), Texto(e));
        Erro(QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2%3), mas a denegação não foi gravada nesta venda: "
                            "%4\r\nA venda continua aberta neste caixa: \"F5 - Concluir Venda\" nesta venda consulta a "
                            "SEFAZ e grava a denegação.")
                 .arg(ANumero)
                 .arg(TSituacaoNFCe::Texto(AResposta), protocolo, Texto(e)));
        return;
    }
    Erro(QStringLiteral("A SEFAZ denegou o uso da NFC-e nº %1 (%2%3): a denegação foi gravada nesta venda, que não "
                        "aceita mais itens nem pagamentos.\r\n\"F5 - Concluir Venda\" a encerra como denegada (o "
                        "estoque e o pedido voltam).")
             .arg(ANumero)
             .arg(TSituacaoNFCe::Texto(AResposta), protocolo));
}

TDestinoVendaComNFCe TNFCeService::AntesDeExcluir(int AIDVenda)
{
    return TResolucaoVendaNFCe(FisNFe).NoBalcao(AIDVenda);
}

QString TNFCeService::RecusaDaVenda(int AIDVenda)
{
    // What an NFC-e item cannot carry (its ICMS situation, its CFOP) too, before a number is taken.
    return TDadosFiscaisProduto::FalhaDaVenda(dmConexao->DBConexao, AIDVenda, 65,
                                              SessaoEmpresa->DadosEmpresa().REGIME_TRIB);
}

void TNFCeService::ImprimirNFCe()
{
    if (FisNFe.NotasFiscais().Count() == 0)
        throw InvalidOperationError(QStringLiteral("Nenhuma NFC-e emitida para imprimir."));
    ImprimirNFCe(true);
}

void TNFCeService::ImprimirComAviso()
{
    // The sale screen prints after the sale's final commit instead.
    if (!ImprimirAoEmitir)
        return;
    try {
        ImprimirNFCe(true);
    } catch (const std::exception& e) {
        Erro(Texto(e));
    }
}

void TNFCeService::ImprimirNFCe(bool AViaConsumidor)
{
    // Both printouts show the approximate taxes of the build (the builder set the one that was
    // the engine's printout then).
    const TTributosDANFCe tributos = FGerador ? FGerador->Tributos() : TTributosDANFCe();
    // The terminal's NFCE_DANFE: 'TELA' is the A4 layout on the computer's printer; every other
    // value, the new terminal's 'ESCPOS' included, is the receipt printer (the settings show it so).
    if (FConfigCache.TipoDANFE.trimmed() == QLatin1String("TELA")) {
        if (!FisNFeDANFCeFortes)
            throw InvalidOperationError(QStringLiteral("DANFCe não disponível."));
        AplicarTributosDANFCe(FisNFeDANFCeFortes, tributos);
        FisNFeDANFCeFortes->Opcoes.ViaConsumidor = AViaConsumidor;
        FisNFe.setDANFE(FisNFeDANFCeFortes);
        FisNFe.NotasFiscais().Imprimir();
        return;
    }
    if (!FisNFeDANFeESCPOS)
        throw InvalidOperationError(QStringLiteral("DANFCe não disponível."));
    AplicarTributosDANFCe(FisNFeDANFeESCPOS, tributos);
    FisNFeDANFeESCPOS->Opcoes.ViaConsumidor = AViaConsumidor;
    FisNFe.setDANFE(FisNFeDANFeESCPOS);
    if (!FFisPosPrinter->Ativo())
        FFisPosPrinter->Ativar();
    FisNFeDANFeESCPOS->ImprimirDANFE(&Nota().NFe());
    FFisPosPrinter->PularLinhas(3);
}

bool TNFCeService::GravarRetornoDito(int ANumero)
{
    try {
        GravarRetornoNFCe();
        return true;
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("NFCE_GRAVAR_RETORNO"), Texto(e));
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
        // Told once, as it is: the screen adds no box of its own (FalhaDita).
        FalhaDita = true;
        NotaFiscal& nota = Nota();
        if (nota.Confirmada())
            Erro(QStringLiteral("A SEFAZ autorizou a NFC-e nº %1 (chave %2, protocolo %3), mas a autorização não foi "
                                "gravada nesta venda: %4\r\nA venda continua aberta neste caixa: \"F5 - Concluir Venda\" "
                                "nesta venda consulta a SEFAZ e grava a autorização, sem novo documento.")
                     .arg(ANumero)
                     .arg(nota.NFe().procNFe.chNFe, nota.NFe().procNFe.nProt, Texto(e)));
        else
            Erro(QStringLiteral("A NFC-e nº %1 foi emitida em contingência, mas não foi gravada nesta venda: %2\r\nA venda "
                                "continua aberta neste caixa: \"F5 - Concluir Venda\" nesta venda a grava de novo.")
                     .arg(ANumero)
                     .arg(Texto(e)));
        return false;
    }
}

void TNFCeService::AvisarArquivoNaoGravado(int ANumero, const QString& AFalha)
{
    NotaFiscal& nota = Nota();
    if (nota.Confirmada())
        TSistemaMensagens::Avisar(
            TConversaSefaz::TextoArquivoNaoGravado(
                QStringLiteral("a autorização da NFC-e nº %1 (chave %2, protocolo %3)")
                    .arg(ANumero)
                    .arg(nota.NFe().procNFe.chNFe, nota.NFe().procNFe.nProt),
                AFalha,
                QStringLiteral("\"F4 | Recuperar\" nesta venda, na janela \"Manutenção NFC-e\", salva o arquivo de novo.")),
            QStringLiteral("NFC-e"));
    else
        TSistemaMensagens::Avisar(QStringLiteral("A NFC-e nº %1 foi emitida em contingência e gravada nesta venda, mas o "
                                                 "seu arquivo XML não foi salvo na pasta de XML (%2): sem ele, ela não "
                                                 "pode ser transmitida.")
                                      .arg(ANumero)
                                      .arg(AFalha),
                                  QStringLiteral("NFC-e"));
}

void TNFCeService::GravarRetornoNFCe()
{
    NotaFiscal& nota = Nota();
    const TProcNFe& prot = nota.NFe().procNFe;
    const bool confirmada = nota.Confirmada();
    Checkpoint::reach(QStringLiteral("nfce.retorno.antes"));
    EditarVenda();
    EditBuffer& venda = *FModuloPDV.QryVenda;
    venda.setValue(QStringLiteral("NFE_ARQUIVO"), nota.NomeArq());
    // A document issued off-line has no protocol: its own key stays, for the resend.
    venda.setValue(QStringLiteral("NFE_CHAVEACESSO"), confirmada ? prot.chNFe : nota.NumID());
    venda.setValue(QStringLiteral("NFE_VALIDADO"), QString::fromUtf8(V::Sim));
    venda.setValue(QStringLiteral("NFE_RECIBO"), confirmada ? prot.nProt : QString());
    venda.setValue(QStringLiteral("NFE_SITUACAOSEFAZ"), confirmada ? prot.xMotivo.left(255) : QString());
    venda.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), confirmada ? prot.cStat : 0);
    venda.setValue(QStringLiteral("NFE_PROTOCOLOUSO"), confirmada ? prot.nProt : QString());
    if (confirmada) {
        venda.setValue(QStringLiteral("NFE_TRANSMITIDO"), QString::fromUtf8(V::Transmitido::SIM));
        venda.setValue(QStringLiteral("STATUS"), QString::fromUtf8(V::Status::TRANSMITIDO));
    } else if (FContigencia) {
        venda.setValue(QStringLiteral("NFE_TRANSMITIDO"), QString::fromUtf8(V::Transmitido::OFFLINE));
        venda.setValue(QStringLiteral("STATUS"), QString::fromUtf8(V::Status::CONTIGENCIA));
    } else {
        venda.setValue(QStringLiteral("NFE_TRANSMITIDO"), QString::fromUtf8(V::Transmitido::NAO));
        venda.setValue(QStringLiteral("STATUS"), QString::fromUtf8(V::Status::ABERTO));
    }
    PostarPelaSituacao(venda, TTransicaoVenda::TOperacao::ConclusaoBalcao);
    Checkpoint::reach(QStringLiteral("nfce.retorno.gravado"));
}

void TNFCeService::ConfigurarImpressora()
{
    if (!FConfigCache.CacheValido && SessaoEmpresa) {
        const TDadosTerminal& t = SessaoEmpresa->TerminalAtual();
        FConfigCache.ModeloEscPos = t.MODELOESCPOS;
        FConfigCache.PortaEscPos = t.PORTAESCPOS;
        FConfigCache.TipoDANFE = t.NFCE_DANFE;
        FConfigCache.CacheValido = true;
    }
    if (FisNFeDANFeESCPOS) {
        FisNFeDANFeESCPOS->setPosPrinter(FFisPosPrinter.get());
        FisNFeDANFeESCPOS->setSistema(QStringLiteral("Zavo - PDV | NFC-e"));
        FisNFe.setDANFE(FisNFeDANFeESCPOS);
    }
    TFisPosPrinterConfig& c = FFisPosPrinter->Config;
    c.Modelo = TUtilitarios::StrToModeloPosPrinter(FConfigCache.ModeloEscPos);
    c.Porta = FConfigCache.PortaEscPos;
    c.Colunas = 48;
    c.EspacoLinhas = 0;
    c.LinhasRetidas = 0;
    c.LinhasEntreCupons = 7;
    c.TempoLimite = 10000;
    c.ControlePorta = true;
    c.Corte = true;
    c.IgnorarTags = false;
    c.VerificarImpressora = false;
}

QString TNFCeService::TextoStatus(TStatusFisNFe AStatus)
{
    switch (AStatus) {
    case TStatusFisNFe::stNFeStatusServico: return QStringLiteral("Verificando status do serviço...");
    case TStatusFisNFe::stNFeRecepcao: return QStringLiteral("Enviando dados da NFC-e...");
    case TStatusFisNFe::stNFeRetRecepcao: return QStringLiteral("Recebendo dados da NFC-e...");
    case TStatusFisNFe::stNFeConsulta: return QStringLiteral("Consultando NFe...");
    case TStatusFisNFe::stNFeCancelamento: return QStringLiteral("Enviando cancelamento de NFC-e...");
    case TStatusFisNFe::stNFeInutilizacao: return QStringLiteral("Enviando pedido de inutilização...");
    case TStatusFisNFe::stNFeRecibo: return QStringLiteral("Consultando recibo de lote...");
    case TStatusFisNFe::stNFeCadastro: return QStringLiteral("Consultando cadastro...");
    case TStatusFisNFe::stNFeEmail: return QStringLiteral("Enviando nota eletrônica por e-mail...");
    case TStatusFisNFe::stNFeCCe: return QStringLiteral("Enviando carta de correção eletrônica...");
    case TStatusFisNFe::stNFeEvento: return QStringLiteral("Enviando evento...");
    default: return {};
    }
}

void TNFCeService::FisNFeStatusChange(TFisNFe& ASender)
{
    const QString texto = TextoStatus(ASender.Status());
    if (texto.isEmpty())
        TSistemaMensagens::MsgEsperar(TituloEnvio, QString(), false);
    else
        TSistemaMensagens::MsgEsperar(TituloEnvio, texto, true);
}

void TNFCeService::FisNFeTransmitError(int AHttpError, int AInternalError, bool& ARetentar)
{
    Erro(QStringLiteral("Erro na transmissão da NFC-e: HTTP %1, Interno %2").arg(AHttpError).arg(AInternalError));
    ARetentar = false;
}

std::unique_ptr<IServicoNFCe> CriarServicoNFCePDV(TModuloPDV& AModulo, const ServicosPDV::TTelaVenda& ATela)
{
    return std::make_unique<TNFCeService>(AModulo, ATela);
}
