#include "fiscal/nfce/TNFCeService.h"

#include <QFileInfo>

#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/nfce/TGeradorNFCe.h"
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
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/TModuloPDV.h"

namespace {

const QString TituloEspera = QStringLiteral("Processando NFC-e");
const QString TituloEnvio = QStringLiteral("Enviando NFC-e");

namespace V = VocabularioVenda;

bool CodigoFinal(int c)
{
    return c == 100 || c == 110 || c == 150 || c == 301 || c == 302;
}

bool Denegacao(int c)
{
    return c == 110 || c == 301 || c == 302;
}

bool Duplicidade(int c)
{
    return c == 204 || c == 539;
}

// The text test of the duplicate, kept for messages without a code.
bool TextoDeDuplicidade(const QString& mensagem)
{
    const QString m = mensagem.toUpper();
    return m.contains(QStringLiteral("DUPLICIDADE")) || m.contains(QStringLiteral("DUPLICATE"))
        || m.contains(QStringLiteral("CHAVE DE ACESSO"));
}

QString Texto(const std::exception& e)
{
    return TClassificacaoErro::Mensagem(e);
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

    bool sucesso = false;
    int status = 0;
    int tentativa = 0;
    int numero = AVenda.NumeroNotaFiscal;
    bool novaTentativa = false;
    bool duplicidadePendente = false;

    mCliente.Limpar();
    if (AVenda.IDCliente > 0)
        mCliente.GetByID(AVenda.IDCliente);
    else if (!AVenda.CPFCNPJCliente.trimmed().isEmpty())
        mCliente.GetCliente(AVenda.CPFCNPJCliente.trimmed());
    else
        mCliente.GetByID(1);

    ConfigurarImpressora();
    const TDadosEmpresa empresa = SessaoEmpresa->DadosEmpresa();
    const TDadosTerminal terminal = SessaoEmpresa->TerminalAtual();
    FGerador = std::make_unique<TGeradorNFCe>(FisNFe, mCliente, empresa, terminal, *FModuloPDV.QryVenda,
                                              *FModuloPDV.QryVendaItem, *FModuloPDV.QryGetCartao);

    FContigencia = !TUtilitarios::CheckInternet();
    if (FContigencia)
        Status(QStringLiteral("Modo contingência detectado..."));

    // A document this sale already wrote ahead for its number is issued again, never a second one.
    bool reaproveitar = CarregarDocumentoDaVenda(numero);
    if (reaproveitar && Nota().Confirmada()) {
        Status(QStringLiteral("Documento já autorizado! Imprimindo cupom..."));
        ImprimirComAviso();
        sucesso = true;
        status = Nota().cStat();
        tentativa = 1;
    } else if (reaproveitar && Nota().NFe().Ide.tpEmis == TFisTipoEmissao::teOffLine) {
        FContigencia = true;
    } else if (reaproveitar && FContigencia) {
        // The on-line document may be at the authority: its contingency twin keeps number and code.
        GerarContingencia(numero);
    }

    while (!sucesso) {
        ++tentativa;
        novaTentativa = false;
        bool consultar = false;
        bool encerrar = false;
        Status(tentativa == 1 ? QStringLiteral("Gerando documento fiscal nº %1...").arg(numero)
                              : QStringLiteral("Nova tentativa (%1/%2) - NFCe nº %3...")
                                    .arg(tentativa)
                                    .arg(MaxTentativas)
                                    .arg(numero));
        const QString lote = TUtilitarios::GerarLoteNFe();
        if (!reaproveitar)
            FGerador->GerarNFCe(numero, FContigencia);
        reaproveitar = false;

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
                TResultadoEnvio resultado = TResultadoEnvio::Falha;
                QString falha;
                int cStat = 0;
                QString xMotivo;
                try {
                    (void)FisNFe.Enviar(lote, false, true, false);
                    cStat = Nota().cStat();
                    xMotivo = Nota().Msg();
                    resultado = Nota().Confirmada() ? TResultadoEnvio::Autorizada : TResultadoEnvio::Rejeitada;
                } catch (const std::exception& e) {
                    falha = Texto(e);
                    cStat = FisNFe.WebServices().Enviar().cStat;
                    xMotivo = FisNFe.WebServices().Enviar().xMotivo;
                    const bool semResposta = dynamic_cast<const EFisDFeExceptionTimeOut*>(&e) != nullptr
                        || FisNFe.SSL().HTTPResultCode() != 0 || FisNFe.SSL().InternalErrorCode() != 0;
                    if (Duplicidade(cStat))
                        resultado = TResultadoEnvio::Consultar;
                    else if (Denegacao(cStat))
                        resultado = TResultadoEnvio::Denegada;
                    else if (cStat != 0)
                        resultado = TResultadoEnvio::Rejeitada;
                    else if (semResposta)
                        resultado = TResultadoEnvio::SemResposta;
                    else if (TextoDeDuplicidade(falha))
                        resultado = TResultadoEnvio::Consultar;
                }
                Checkpoint::reach(QStringLiteral("nfce.envio.respondido"));

                switch (resultado) {
                case TResultadoEnvio::Autorizada:
                    Status(QStringLiteral("NFCe autorizada! Imprimindo cupom..."));
                    ImprimirComAviso();
                    sucesso = true;
                    status = cStat;
                    break;
                case TResultadoEnvio::Consultar:
                    consultar = true;
                    break;
                case TResultadoEnvio::Denegada:
                    Erro(QStringLiteral("Erro na transmissão: %1 - %2").arg(cStat).arg(xMotivo));
                    GravarDenegacao(cStat, xMotivo);
                    encerrar = true;
                    break;
                case TResultadoEnvio::Rejeitada:
                    Erro(QStringLiteral("Erro na transmissão: %1 - %2").arg(cStat).arg(xMotivo));
                    encerrar = true;
                    break;
                case TResultadoEnvio::SemResposta:
                    Status(QStringLiteral("Falha na transmissão. Processando em contingência..."));
                    FContigencia = true;
                    GerarContingencia(numero);
                    EscreverAntes();
                    Status(QStringLiteral("Imprimindo cupom em contingência..."));
                    ImprimirComAviso();
                    sucesso = true;
                    status = StatusContingencia;
                    break;
                case TResultadoEnvio::Falha:
                    Erro(QStringLiteral("Erro na tentativa %1: %2").arg(tentativa).arg(falha));
                    encerrar = true;
                    break;
                }
            }

            if (consultar) {
                Status(QStringLiteral("Verificando situação do documento..."));
                try {
                    novaTentativa = true;
                    if (FisNFe.Consultar()) {
                        const int c = FisNFe.WebServices().Consulta().cStat;
                        const QString motivo = FisNFe.WebServices().Consulta().XMotivo;
                        if (Denegacao(c)) {
                            Erro(QStringLiteral("Erro na transmissão: %1 - %2").arg(c).arg(motivo));
                            GravarDenegacao(c, motivo);
                            novaTentativa = false;
                            encerrar = true;
                        } else if (CodigoFinal(c)) {
                            Status(QStringLiteral("Documento já autorizado! Imprimindo cupom..."));
                            sucesso = true;
                            status = c;
                            novaTentativa = false;
                            ImprimirComAviso();
                        }
                    }
                } catch (const std::exception& e) {
                    RegistrarErro(QStringLiteral("NFCE_CONSULTA"), Texto(e));
                }
            }

            if (novaTentativa && tentativa < MaxTentativas) {
                Status(QStringLiteral("Gerando nova numeração..."));
                try {
                    numero = TUtilitarios::GetNumeroNFCe(SessaoEmpresa->DadosEmpresa().EMPRESA);
                    if (FTela.DefinirNumeroNFCe)
                        FTela.DefinirNumeroNFCe(numero);
                    EditarVenda();
                    // The earlier number's document is left behind: the row names none until the
                    // new one is written ahead.
                    FModuloPDV.QryVenda->setValue(QStringLiteral("NUMERO_NOTAFISCAL"), numero);
                    FModuloPDV.QryVenda->setNull(QStringLiteral("NFE_ARQUIVO"));
                    FModuloPDV.QryVenda->setNull(QStringLiteral("NFE_CHAVEACESSO"));
                    FModuloPDV.QryVenda->setValue(QStringLiteral("NFE_SITUACAOCODIGO"),
                                                  QString::fromUtf8(V::SituacaoCodigo::VendaAberta));
                    FModuloPDV.QryVenda->post();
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

        try {
            if (FisNFe.NotasFiscais().Count() > 0)
                FisNFe.NotasFiscais().GravarXML();
        } catch (const std::exception& e) {
            RegistrarErro(QStringLiteral("NFCE_GRAVAR_XML"), Texto(e));
        }

        duplicidadePendente = consultar && novaTentativa && !sucesso;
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
            FModuloPDV.QryVenda->post();
        } catch (const std::exception& e) {
            RegistrarErro(QStringLiteral("NFCE_DUPLICIDADE"), Texto(e));
        }
    }

    if (sucesso) {
        Status(QStringLiteral("Documento processado com sucesso!"));
        if (CodigoFinal(status) || status == StatusContingencia || FContigencia)
            GravarRetornoNFCe();
        if (OnNFCeSuccess) {
            const QString chave = FisNFe.NotasFiscais().Count() > 0 ? Nota().NumID() : QString();
            OnNFCeSuccess(chave.isEmpty() ? QStringLiteral("NFC-e processada com sucesso") : chave);
        }
    } else {
        TSistemaMensagens::MsgEsperar(TituloEspera, QString(), false);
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

void TNFCeService::GerarContingencia(int ANumero)
{
    const int cNF = FisNFe.NotasFiscais().Count() > 0 ? Nota().NFe().Ide.cNF : 0;
    FGerador->GerarNFCe(ANumero, true);
    if (cNF > 0 && Nota().NFe().Ide.cNF != cNF) {
        Nota().NFe().Ide.cNF = cNF;
        Nota().GerarXML();
    }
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
    venda.post();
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

void TNFCeService::GravarDenegacao(int ACStat, const QString& AXMotivo)
{
    try {
        EditarVenda();
        EditBuffer& venda = *FModuloPDV.QryVenda;
        venda.setValue(QStringLiteral("NFE_SITUACAOCODIGO"), ACStat);
        venda.setValue(QStringLiteral("NFE_SITUACAOSEFAZ"), AXMotivo.left(255));
        venda.post();
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("NFCE_DENEGADA"), Texto(e));
    }
}

void TNFCeService::ImprimirComAviso()
{
    try {
        ImprimirNFCe(true);
    } catch (const std::exception& e) {
        Erro(Texto(e));
    }
}

void TNFCeService::ImprimirNFCe(bool AViaConsumidor)
{
    if (FConfigCache.TipoDANFE != QLatin1String(V::TipoNF::PDV)) {
        if (!FisNFeDANFCeFortes)
            throw InvalidOperationError(QStringLiteral("DANFCe não disponível."));
        FisNFeDANFCeFortes->Opcoes.ViaConsumidor = AViaConsumidor;
        FisNFe.setDANFE(FisNFeDANFCeFortes);
        FisNFe.NotasFiscais().Imprimir();
        return;
    }
    if (!FisNFeDANFeESCPOS)
        throw InvalidOperationError(QStringLiteral("DANFCe não disponível."));
    FisNFeDANFeESCPOS->Opcoes.ViaConsumidor = AViaConsumidor;
    FisNFe.setDANFE(FisNFeDANFeESCPOS);
    if (!FFisPosPrinter->Ativo())
        FFisPosPrinter->Ativar();
    FisNFeDANFeESCPOS->ImprimirDANFE(&Nota().NFe());
    FFisPosPrinter->PularLinhas(3);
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
    venda.post();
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
