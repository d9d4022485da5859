/*
 * Keeps one open, edited row of CONFIG_EMPRESAS and, for each terminal row the user visits, its
 * own edit buffer of CONFIG_TERMINAIS, all held in memory until Gravar or Cancelar. Abrir must run
 * first: it records the CNPJ, both numberings and whether the company has issued fiscal documents,
 * and Gravar's checks compare against these. Gravar checks the numbers, the document, the
 * terminals' ports and the mail addresses. It then posts every modified buffer in one transaction,
 * but only after the numbering check passes, and puts the typed values back if the write fails.
 * Secrets the user types are kept apart in FSegredosDigitados and reach a buffer only as
 * TSegredos::GravarSegredo encodes them.
 */
#include "admin/configuracao/TFrmConfigEmpresaLogica.h"

#include "catalogue/TCadEmpresaNova.h"

#include "catalogue/partes/TRegrasParte.h"
#include "core/GanchoCertificadosNFe.h"
#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TNumeracaoNFCe.h"
#include "core/TNumeracaoNFe.h"
#include "core/TSerieFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TGeralConf.h"
#include "platform/crypto/TSegredos.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/devices/DevicePortAddress.h"
#include "platform/money/Clock.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

// Builds the key "EMPRESA|NOME" of the list's current row (company 3 and terminal "CAIXA1" give
// "3|CAIXA1"), so that selecting a row again finds its existing buffer.
QString ChaveTerminal(const EditBuffer& ALista)
{
    return ALista.field(QStringLiteral("EMPRESA")).asString() + QLatin1Char('|') +
           ALista.field(QStringLiteral("NOME")).asString();
}

// Reads a column of the current record as text, with the column name given as a Latin-1 C string.
QString Texto(const EditBuffer& ABuffer, const char* AColuna)
{
    return ABuffer.field(QLatin1String(AColuna)).asString();
}

// Every value of the record being edited, by column.
QHash<QString, QVariant> Valores(const EditBuffer& ABuffer)
{
    // Gravar stores this as the snapshot of a buffer before posting, and Restaurar puts these
    // values back after a failed save.
    QHash<QString, QVariant> valores;
    for (const QString& coluna : ABuffer.fieldNames())
        valores.insert(coluna, ABuffer.value(coluna));
    return valores;
}

// What "Cadastrar Empresa" never copies: the last NSU of the distribution, the bank accounts
// and their keys and tokens, the mail login, the certificate and the NFC-e CSC.
constexpr const char* ColunasDaEmpresa[] = {
    "NFE_ULTNSU",         "PIX_IDBANCO",         "PIX_CHAVE",          "API_PIX_BANCO",          "CHAVE_PIX_BB",
    "BASICTOKEN_BB",       "APPKEY_BB",          "CLIENTID_BB",            "CLIENTSECRET_BB",
    "ACCESSTOKEN_MERCADOPAGO", "EMAIL_USUARIO", "EMAIL_SENHA",       "NFE_CERTIFICADO_LOCAL",
    "NFE_CERTIFICADO_SENHA", "NFE_CERTIFICADO_NUMSERIE", "NFCE_IDCSC", "NFCE_CSC",             "MFE_CHAVEACESSO"};

} // namespace

// The three columns whose typed text is stored only in encoded form; GravarSegredos writes these
// and no others.
const QStringList TFrmConfigEmpresaLogica::ColunasSegredo{QStringLiteral("NFE_CERTIFICADO_SENHA"),
                                                          QStringLiteral("EMAIL_SENHA"), QStringLiteral("NFCE_CSC")};
// The placeholder for a secret column that SegredoGravado reports as already stored.
const QString TFrmConfigEmpresaLogica::TextoSegredoGravado = QStringLiteral("(gravada - digite para trocar)");

// The parameters buffer is keyed by EMPRESA and needs its EMPRESA parameter set before it opens,
// which Abrir does. In this file the terminal list is only opened, moved and closed; its rows are
// written through the per-terminal buffers.
TFrmConfigEmpresaLogica::TFrmConfigEmpresaLogica(Connection& AConexao)
    : FConexao(AConexao), FQryParametros(std::make_unique<EditBuffer>(AConexao)),
      FQryTerminal(std::make_unique<EditBuffer>(AConexao)), FFisNFe1(std::make_unique<TFisNFe>())
{
    // Sets up the fiscal component without an environment; here it serves the certificate loading
    // and selection.
    TConfiguracaoFiscal::IniciarSemAmbiente(*FFisNFe1);
    FQryParametros->setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS\nWHERE EMPRESA=:EMPRESA"));
    FQryParametros->setTable(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA"));
    FQryTerminal->setSql(QStringLiteral("select * from CONFIG_TERMINAIS\norder by NOME"));
}

TFrmConfigEmpresaLogica::~TFrmConfigEmpresaLogica() = default;

// Called first by every action that writes data or touches the certificate. It shows the error
// itself, so callers only return. A null SessaoUsuario also counts as a refusal.
bool TFrmConfigEmpresaLogica::VerificarAdministrador()
{
    if (SessaoUsuario && SessaoUsuario->EhAdministrador())
        return true;
    TSistemaMensagens::Erro(QStringLiteral("Somente um administrador pode alterar as configurações da empresa."));
    return false;
}

// Discards the terminal buffers and typed secrets of any earlier opening before reading company
// AEmpresa. When the row is missing it throws InvalidOperationError before the terminals are read.
void TFrmConfigEmpresaLogica::Abrir(int AEmpresa)
{
    FTerminalAtual = nullptr;
    FTerminaisPorChave.clear();
    FTerminais.clear();
    FSegredosDigitados.clear();
    FQryParametros->param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    FQryParametros->open();
    if (FQryParametros->isEmpty())
        throw InvalidOperationError(QStringLiteral("Erro: Empresa não encontrada!"));
    // Puts the row into edit mode at once so every bound control writes into it. The values taken
    // next are the baseline Gravar uses to decide whether the CNPJ changed and whether the
    // numbering must be checked.
    FQryParametros->edit();
    FDocumentoOriginal = Texto(*FQryParametros, "CNPJ");
    FNumeracaoOriginal = NumeracaoNFCe();
    FNumeracaoNFeOriginal = NumeracaoNFe();
    // Computed once for each opening. A company with any sale that carries a fiscal number or
    // access key keeps its CNPJ locked.
    FDocumentoEditavel = !EmitiuDocumentos(FConexao, AEmpresa);
    FCampoRecusado.clear();
    // Opens every row of CONFIG_TERMINAIS, ordered by NOME, with no company filter. The first
    // row's buffer is created at once, so a terminal page has a record whenever any terminal
    // exists.
    FQryTerminal->open();
    if (!FQryTerminal->isEmpty())
        SelecionarTerminal(0);
}

// Moves the list to ALinha and makes that row's buffer current, creating and opening it only on
// the first visit. The buffers live in FTerminais, so edits made on one terminal survive switching
// to another. With an empty list FTerminalAtual is left as it was.
void TFrmConfigEmpresaLogica::SelecionarTerminal(int ALinha)
{
    if (FQryTerminal->isEmpty())
        return;
    FQryTerminal->setCurrentRow(ALinha);
    const QString chave = ChaveTerminal(*FQryTerminal);
    // A row visited before reuses its buffer, with its unsaved edits.
    if (EditBuffer* existente = FTerminaisPorChave.value(chave)) {
        FTerminalAtual = existente;
        return;
    }
    auto buffer = std::make_unique<EditBuffer>(FConexao);
    buffer->setSql(QStringLiteral("SELECT * FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA AND NOME = :NOME"));
    // NOME is the key column and EMPRESA an extra key, so the buffer identifies its row by both.
    buffer->setTable(QStringLiteral("CONFIG_TERMINAIS"), QStringLiteral("NOME"));
    buffer->setExtraKeyColumns({QStringLiteral("EMPRESA")});
    const int empresa = FQryTerminal->field(QStringLiteral("EMPRESA")).asInteger();
    const QString nome = FQryTerminal->field(QStringLiteral("NOME")).asString();
    // Company and name are captured by value, so when Restaurar reopens this buffer it binds the
    // same row even after the list has moved elsewhere.
    buffer->setBeforeOpen([empresa, nome](EditBuffer& ABuffer) {
        ABuffer.param(QStringLiteral("EMPRESA")).setInteger(empresa);
        ABuffer.param(QStringLiteral("NOME")).setString(nome);
    });
    buffer->open();
    // Put into edit mode at once so the bound editors write into it; isModified then tells Gravar
    // which terminals to check and post.
    buffer->edit();
    FTerminalAtual = buffer.get();
    FTerminaisPorChave.insert(chave, buffer.get());
    FTerminais.push_back(std::move(buffer));
}

// A secret counts as stored when the row is open and its text is non-empty; the stored text itself
// is not decoded here.
bool TFrmConfigEmpresaLogica::SegredoGravado(const QString& AColuna) const
{
    return FQryParametros->isOpen() && !FQryParametros->field(AColuna).asString().isEmpty();
}

void TFrmConfigEmpresaLogica::DefinirSegredoDigitado(const QString& AColuna, const QString& ATexto)
{
    // The column name is upper-cased, so lookups by the upper-case names in ColunasSegredo match
    // whatever case the form passes. An empty entry leaves the stored value alone, because
    // GravarSegredos skips empty entries.
    FSegredosDigitados.insert(AColuna.toUpper(), ATexto);
}

// A password typed in this session takes priority; otherwise the stored value is read back through
// TSegredos. Both are trimmed, so a password made only of spaces counts as none.
QString TFrmConfigEmpresaLogica::SenhaCertificado() const
{
    const QString digitada = FSegredosDigitados.value(QStringLiteral("NFE_CERTIFICADO_SENHA")).trimmed();
    if (!digitada.isEmpty())
        return digitada;
    return TSegredos::LerSegredo(QStringLiteral("NFE_CERTIFICADO_SENHA"),
                                 Texto(*FQryParametros, "NFE_CERTIFICADO_SENHA"))
        .trimmed();
}

// An empty inscription is accepted. A non-empty one is checked against END_UF, and when valid it
// is written back without punctuation, but only if stripping actually changes it.
bool TFrmConfigEmpresaLogica::ValidarInscricaoEstadual()
{
    const QString inscricao = Texto(*FQryParametros, "INSC_ESTADUAL");
    if (inscricao.trimmed().isEmpty())
        return true;
    if (!TRegrasParte::InscricaoValida(inscricao, Texto(*FQryParametros, "END_UF"))) {
        TSistemaMensagens::Erro(QStringLiteral("Isncrição Estadua Invalida!"));
        return false;
    }
    const QString limpa = TRegrasParte::InscricaoSemPontuacao(inscricao);
    if (limpa != inscricao)
        FQryParametros->setValue(QStringLiteral("INSC_ESTADUAL"), limpa);
    return true;
}

// Builds the certificate settings from the row being edited, so unsaved changes are what gets
// tested. The type CAPICOM selects that library; any other type selects OpenSSL. It returns false
// only when the user is refused or no password is given; after a loading error it reports the
// message and returns true.
bool TFrmConfigEmpresaLogica::VerificarCertificado()
{
    if (!VerificarAdministrador())
        return false;
    try {
        const QString senha = SenhaCertificado();
        if (senha.isEmpty()) {
            TSistemaMensagens::Avisar(QStringLiteral("Senha obrigatória!"));
            return false;
        }
        TFisNFe& fis = *FFisNFe1;
        const QString tipo = Texto(*FQryParametros, "NFE_SSL_TIPO").trimmed().toUpper();
        fis.Configuracoes().Geral().setSSLLib(tipo == QLatin1String("CAPICOM") ? TSSLLib::libCapicom
                                                                               : TSSLLib::libOpenSSL);
        fis.Configuracoes().Certificados().setArquivoPFX(Texto(*FQryParametros, "NFE_CERTIFICADO_LOCAL").trimmed());
        fis.Configuracoes().Certificados().setSenha(senha);
        fis.Configuracoes().Certificados().setNumeroSerie(Texto(*FQryParametros, "NFE_CERTIFICADO_NUMSERIE").trimmed());
        fis.SSL().CarregarCertificado();
        const TDateTime vencimento = fis.SSL().CertDataVenc();
        const QString data = FormatDateTime(u"dd/mm/yyyy", vencimento);
        // Compares dates only, so a certificate that expires today is still shown as valid.
        if (Clock::today() > vencimento.date()) {
            TSistemaMensagens::Informar(Format(u"ATENÇÃO: Certificado vencido desde %s!", {data}),
                                        QStringLiteral(" Certificado vencido"));
        } else {
            const QString tipoCertificado =
                fis.SSL().CertTipo() == TSSLTipoCertificado::tpcA1 ? QStringLiteral("A1") : QStringLiteral("A3");
            TSistemaMensagens::Informar(QStringLiteral("Detalhes do certificado:\r\n") +
                                            QStringLiteral("• Titular: ") + fis.SSL().CertRazaoSocial() +
                                            QStringLiteral("\r\n") + QStringLiteral("• CNPJ/CPF: ") +
                                            fis.SSL().CertCNPJ() + QStringLiteral("\r\n") +
                                            QStringLiteral("• Validade: ") + data + QStringLiteral("\r\n") +
                                            QStringLiteral("• Tipo: ") + tipoCertificado,
                                        QStringLiteral("Certificado Digital Validado"));
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::Avisar(QStringLiteral("Erro ao carregar o certificado: ") + TClassificacaoErro::Mensagem(e));
    }
    return true;
}

// With type OPENSSL the user is told to use WinCrypt or Capicom and nothing is read. For other
// types the selection runs, and an empty serial leaves NFE_CERTIFICADO_NUMSERIE unchanged.
void TFrmConfigEmpresaLogica::LerNumeroSerie()
{
    if (!VerificarAdministrador())
        return;
    const QString tipo = Texto(*FQryParametros, "NFE_SSL_TIPO").trimmed().toUpper();
    if (tipo == QLatin1String("OPENSSL")) {
        TSistemaMensagens::Informar(QStringLiteral("[Tipo de SSL] Para ler número de série de certificado digital,\r"
                                                   "utilize WinCrypt ou Capicom."));
        return;
    }
    TUtilitarios::SetCertificadoDigital(*FFisNFe1, tipo);
    const QString serie = FFisNFe1->SSL().SelecionarCertificado();
    if (!serie.isEmpty())
        FQryParametros->setValue(QStringLiteral("NFE_CERTIFICADO_NUMSERIE"), serie);
}

// Encodes each typed secret into ABuffer. Columns with nothing typed, or columns ABuffer lacks,
// keep their current value. It is used both for the company row and for the copy made by
// CadastrarEmpresa.
void TFrmConfigEmpresaLogica::GravarSegredos(EditBuffer& ABuffer)
{
    for (const QString& coluna : ColunasSegredo) {
        const QString digitado = FSegredosDigitados.value(coluna);
        if (!digitado.isEmpty() && ABuffer.hasField(coluna))
            ABuffer.setValue(coluna, TSegredos::GravarSegredo(digitado));
    }
}

// A sale counts as a fiscal document when it has a positive NUMERO_NOTAFISCAL or a non-blank
// NFE_CHAVEACESSO. Nulls are coalesced, so a null in either column counts as absent.
bool TFrmConfigEmpresaLogica::EmitiuDocumentos(Connection& AConexao, int AEmpresa)
{
    Query q(AConexao, QStringLiteral("SELECT COUNT(*) AS TOTAL FROM VENDAS WHERE EMPRESA = :EMPRESA AND "
                                     "(COALESCE(NUMERO_NOTAFISCAL, 0) > 0 OR COALESCE(TRIM(NFE_CHAVEACESSO), '') <> '')"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    return q.field(QStringLiteral("TOTAL")).asInteger() > 0;
}

// Returns the first refusal text, or an empty string when every check passes, and stores the
// refused column in *ACampo when a pointer is given. The checks run in this order: the four
// numbers, the Simples Nacional rate, then the CNPJ, which is checked only when it differs from
// the one Abrir read.
QString TFrmConfigEmpresaLogica::ValidarNumeracaoEDocumento(QString* ACampo)
{
    struct Numero
    {
        const char* Coluna;
        const char* Rotulo;
        const char* Dica;
        bool Serie = false;
    };
    // Whole numbers of 0 or more; a series is one from 0 to 999 (TSerieFiscal), NFCE_SERIE kept
    // as text in its one form ("1" for "001").
    const Numero numeros[] = {
        {"NFE_SERIE", "Série da NF-e", "Informe a série das NF-e (0 quando não houver outra).", true},
        {"NFE_SEQUENCIA", "Ultima Sequência NF-e", "Informe o número da última NF-e emitida (0 se nenhuma foi emitida)."},
        {"NFCE_SEQUENCIA", "Nº da Ultima NFC-e", "Informe o número da última NFC-e emitida (0 se nenhuma foi emitida)."},
        {"NFCE_SERIE", "Série da NFC-e", "Informe a série das NFC-e.", true},
    };
    // Returns the message itself, so each check can record its column and end in a single return.
    const auto recusar = [ACampo](const char* AColuna, const QString& ATexto) {
        if (ACampo)
            *ACampo = QLatin1String(AColuna);
        return ATexto;
    };
    for (const Numero& n : numeros) {
        const Field campo = FQryParametros->field(QLatin1String(n.Coluna));
        const QString rotulo = QString::fromUtf8(n.Rotulo);
        const QString texto = campo.asString().trimmed();
        // A null value and a blank value are both refused with the same message.
        if (campo.isNull() || texto.isEmpty())
            return recusar(n.Coluna, Format(u"O campo \"%s\" não pode ficar vazio.\r\n%s", {rotulo, QString::fromUtf8(n.Dica)}));
        bool numero = false;
        // The whole trimmed text must be a number, so "12a" or "1.5" is refused as not an integer.
        const qlonglong valor = texto.toLongLong(&numero);
        if (!numero)
            return recusar(n.Coluna, Format(u"O campo \"%s\" deve ser um número inteiro.", {rotulo}));
        if (valor < 0)
            return recusar(n.Coluna, Format(u"O campo \"%s\" não pode ser negativo.\r\n%s", {rotulo, QString::fromUtf8(n.Dica)}));
        if (!n.Serie)
            continue;
        const std::optional<int> serie = TSerieFiscal::Valor(texto);
        if (!serie)
            return recusar(n.Coluna, Format(u"O campo \"%s\" deve ser um número de 0 a %d.\r\n%s",
                                            {rotulo, TSerieFiscal::Maxima, QString::fromUtf8(n.Dica)}));
        // Compares against the untrimmed text, so a valid series with surrounding spaces is also
        // rewritten.
        if (campo.asString() != TSerieFiscal::Texto(*serie))
            FQryParametros->setValue(QLatin1String(n.Coluna), TSerieFiscal::Texto(*serie));
    }
    // The Simples Nacional credit rate is a per cent of the item's value: empty, or 0 to 100.
    if (const Field credito = FQryParametros->field(QStringLiteral("ALIQ_CREDITO_SN")); !credito.isNull()
        && (credito.asCurrency() < Currency() || credito.asCurrency() > Currency(100)))
        return recusar("ALIQ_CREDITO_SN",
                       QStringLiteral("O campo \"Alíquota do crédito de ICMS (Simples Nacional, CSOSN 101 e 201) %\" "
                                      "deve ficar entre 0 e 100 (é um percentual do valor do item); vazio, os itens "
                                      "com CSOSN 101 ou 201 são recusados.\r\nCorrija-o na aba \"Configurarções "
                                      "NFe\" e grave de novo."));
    // Compared after trimming, so an unchanged CNPJ skips validation and keeps its stored format.
    // A changed one is judged as a CPF when TIPO is FISICA and as a CNPJ otherwise, then written
    // back in the form FormatarDocumento gives.
    const QString documento = Texto(*FQryParametros, "CNPJ").trimmed();
    if (documento != FDocumentoOriginal.trimmed()) {
        if (!FDocumentoEditavel)
            return recusar("CNPJ", QStringLiteral("O CNPJ não pode ser alterado: esta empresa já emitiu documentos fiscais."));
        const TTipoDocumento tipo = Texto(*FQryParametros, "TIPO").trimmed().toUpper() == QLatin1String("FISICA")
                                        ? TTipoDocumento::CPF
                                        : TTipoDocumento::CNPJ;
        if (!TRegrasParte::DocumentoValido(documento, tipo))
            return recusar("CNPJ", TRegrasParte::Rotulo(tipo) + QStringLiteral(" inválido ou não informado!"));
        const QString formatado = TRegrasParte::FormatarDocumento(documento, tipo);
        if (formatado != Texto(*FQryParametros, "CNPJ"))
            FQryParametros->setValue(QStringLiteral("CNPJ"), formatado);
    }
    return {};
}

// Pairs the last number with the series. A series that TSerieFiscal rejects becomes -1, and a
// sequence that does not parse becomes 0.
std::pair<qlonglong, int> TFrmConfigEmpresaLogica::NumeracaoNFCe() const
{
    return {Texto(*FQryParametros, "NFCE_SEQUENCIA").trimmed().toLongLong(),
            TSerieFiscal::Valor(Texto(*FQryParametros, "NFCE_SERIE")).value_or(-1)};
}

std::pair<qlonglong, int> TFrmConfigEmpresaLogica::NumeracaoNFe() const
{
    return {Texto(*FQryParametros, "NFE_SEQUENCIA").trimmed().toLongLong(),
            TSerieFiscal::Valor(Texto(*FQryParametros, "NFE_SERIE")).value_or(-1)};
}

// Runs inside Gravar's transaction. For each kind whose pair differs from the baseline taken at
// opening or at the last save, it locks that numbering and asks whether the last number is
// acceptable. The NFC-e is checked first, and a refusal there ends the check. A series of -1 skips
// its kind.
QString TFrmConfigEmpresaLogica::ConferirNumeracao(QString& ACampo)
{
    const int empresa = FQryParametros->field(QStringLiteral("EMPRESA")).asInteger();
    // With a sequence locked no terminal takes a number of it until this save ends.
    if (const auto [ultimo, serie] = NumeracaoNFCe(); serie >= 0 && std::pair(ultimo, serie) != FNumeracaoOriginal) {
        (void)TUtilitarios::TravarSequenciaNFCe(empresa);
        if (QString recusa = TNumeracaoNFCe::RecusaUltimo(FConexao, empresa, serie, ultimo); !recusa.isEmpty()) {
            ACampo = QStringLiteral("NFCE_SEQUENCIA");
            return recusa;
        }
    }
    if (const auto [ultimo, serie] = NumeracaoNFe(); serie >= 0 && std::pair(ultimo, serie) != FNumeracaoNFeOriginal) {
        (void)TNumeracaoNFe::Travar(FConexao, empresa);
        if (QString recusa = TNumeracaoNFe::RecusaUltimo(FConexao, empresa, serie, ultimo); !recusa.isEmpty()) {
            ACampo = QStringLiteral("NFE_SEQUENCIA");
            return recusa;
        }
    }
    return {};
}

// The order is: administrator check, numbers and document, terminal ports, mail addresses, then
// the write. Each refusal shows its message and returns false; FCampoRecusado names the column
// when the check gives one.
bool TFrmConfigEmpresaLogica::Gravar()
{
    if (!VerificarAdministrador())
        return false;
    FCampoRecusado.clear();
    const QString recusa = ValidarNumeracaoEDocumento(&FCampoRecusado);
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Avisar(recusa);
        return false;
    }
    // Every terminal of the shop reads its receipt printer's port from here: a port that names a
    // file is kept to the device and printer-files folders, as the printer itself checks.
    for (const auto& terminal : FTerminais) {
        // Only terminals that were visited and changed are checked, and an empty port is allowed.
        if (!terminal->isModified())
            continue;
        const QString porta = terminal->field(QStringLiteral("PORTAESCPOS")).asString().trimmed();
        if (porta.isEmpty())
            continue;
        if (const QString recusaPorta = devicePortRefusal(porta); !recusaPorta.isEmpty()) {
            FCampoRecusado = QStringLiteral("PORTAESCPOS");
            TSistemaMensagens::Avisar(QStringLiteral("Terminal %1: %2")
                                          .arg(terminal->field(QStringLiteral("NOME")).asString(), recusaPorta));
            return false;
        }
    }
    // The sender and the accountant's address go on the mail protocol's lines.
    for (const char* coluna : {"EMAIL_USUARIO", "EMAIL_ENVIA_XML_EMAIL"})
        if (!TRegrasParte::VerificarEmail(*FQryParametros, QString::fromLatin1(coluna), QString(), nullptr))
            return false;
    // The snapshots are taken after the secrets are encoded and cover only modified buffers, so a
    // restore puts back the encoded values as well.
    std::vector<Retrato> retratos;
    QString recusaNumeracao;
    QString campoNumeracao;
    try {
        GravarSegredos(*FQryParametros);
        std::vector<EditBuffer*> buffers{FQryParametros.get()};
        for (const auto& terminal : FTerminais)
            buffers.push_back(terminal.get());
        for (EditBuffer* buffer : buffers)
            if (buffer->isModified())
                retratos.push_back({buffer, Valores(*buffer)});
        {
            // The numbering locks and checks share the transaction with the posts. When the
            // numbering is refused, nothing is posted and commit is never called.
            TransactionGuard guarda(FConexao);
            recusaNumeracao = ConferirNumeracao(campoNumeracao);
            if (recusaNumeracao.isEmpty()) {
                // The company row is posted first, then the terminals in the order they were
                // visited.
                for (const Retrato& r : retratos)
                    r.Buffer->post();
                guarda.commit();
            }
        }
    } catch (const std::exception& e) {
        const QString mensagem = TClassificacaoErro::Mensagem(e);
        Restaurar(retratos);
        TSistemaMensagens::Erro(mensagem);
        return false;
    }
    // A refused numbering leaves every buffer unposted and still in edit mode, so nothing needs
    // restoring.
    if (!recusaNumeracao.isEmpty()) {
        FCampoRecusado = campoNumeracao;
        TSistemaMensagens::Avisar(recusaNumeracao);
        return false;
    }
    // The saved numbering becomes the new baseline, so a second save without changes neither locks
    // nor checks again.
    FNumeracaoOriginal = NumeracaoNFCe();
    FNumeracaoNFeOriginal = NumeracaoNFe();
    const int empresa = FQryParametros->field(QStringLiteral("EMPRESA")).asInteger();
    // After the write, the active company is set to this one and the terminal is initialised
    // again, each only when its global exists; the NFe certificates are applied in every case.
    if (SessaoEmpresa)
        SessaoEmpresa->DefinirEmpresaAtiva(empresa);
    if (dmConexao)
        dmConexao->InicializarTerminal();
    AplicarCertificadosNFe();
    return true;
}

void TFrmConfigEmpresaLogica::Restaurar(const std::vector<Retrato>& ARetratos)
{
    // The transaction was rolled back: a buffer already posted reads its row again and gets
    // back what had been typed, so that only those columns are written by the next save.
    for (const Retrato& r : ARetratos) {
        // A buffer still in edit mode was not posted before the failure, so its typed values are
        // intact.
        if (r.Buffer->isEditing())
            continue;
        // Reopening reads the stored row again: a terminal gets its parameters from its
        // before-open hook, the company from the parameter Abrir set. Only writable columns that
        // differ are then set, so the buffer is modified exactly where the user's edits were.
        r.Buffer->open();
        r.Buffer->edit();
        for (auto it = r.Valores.constBegin(); it != r.Valores.constEnd(); ++it)
            if (r.Buffer->isWritable(it.key()) && r.Buffer->value(it.key()) != it.value())
                r.Buffer->setValue(it.key(), it.value());
    }
}

// Returns the new company's EMPRESA, or 0 when refused, not confirmed or on error. It copies every
// writable column except EMPRESA from the row being edited, unsaved edits included, then overrides
// the names, defaults, counters and chart accounts. The current company's buffer is neither posted
// nor left.
int TFrmConfigEmpresaLogica::CadastrarEmpresa()
{
    if (!VerificarAdministrador())
        return 0;
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Tem certeza que deseja\rcadastrar outra empresa?"),
                                      QStringLiteral("Confirmação")))
        return 0;
    try {
        EditBuffer copia(FConexao);
        // A filter meant to select no row, so the buffer is opened only to insert a new one.
        copia.setSql(QStringLiteral("SELECT * FROM CONFIG_EMPRESAS WHERE EMPRESA = -1"));
        copia.setTable(QStringLiteral("CONFIG_EMPRESAS"), QStringLiteral("EMPRESA"));
        copia.open();
        copia.insert();
        for (const QString& coluna : FQryParametros->fieldNames())
            if (coluna != QLatin1String("EMPRESA") && copia.isWritable(coluna))
                copia.setValue(coluna, FQryParametros->value(coluna));
        GravarSegredos(copia);
        const QString nova = QStringLiteral("<Nova Empresa>");
        copia.setValue(QStringLiteral("RAZAO_SOCIAL"), nova);
        copia.setValue(QStringLiteral("NOME_FANTASIA"), nova);
        copia.setValue(QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM"));
        copia.setValue(QStringLiteral("END_IDPAIS"), 1058);
        copia.setValue(QStringLiteral("END_NOMEPAIS"), QStringLiteral("BRASIL"));
        copia.setValue(QStringLiteral("NFCE_QRCODE"), 2);
        // Numbered by the authority per CNPJ, or the copied company's own (its NSU, counters,
        // bank accounts and keys, certificate and CSC): the new company starts its own.
        for (const char* coluna : ColunasDaEmpresa)
            if (copia.hasField(QLatin1String(coluna)))
                copia.setValue(QLatin1String(coluna), QVariant());
        // The counters start at zero whatever the copied company had.
        for (const char* coluna : {"NFE_SEQUENCIA", "NFE_LOTE", "NFCE_SEQUENCIA", "NFCE_LOTE"})
            copia.setValue(QLatin1String(coluna), 0);
        for (const char* coluna : {"USAAPIPIX_BB", "USAAPIPIX_MERCADOPAGO"})
            copia.setValue(QLatin1String(coluna), QStringLiteral("NAO"));
        // Each chart-of-accounts column gets a fixed code instead of the copied value, and the
        // card-fee account is looked up through TCadEmpresaNova.
        const std::pair<const char*, int> contas[] = {
            {"PLA_CONTAS_COMISSAO", 283},     {"PLA_CONTAS_VENDASPADRAO", 205},  {"PLA_CONTAS_FORNECEDOR", 229},
            {"PLA_CONTAS_VENDACANCELADA", 212}, {"PLA_CONTAS_RECEBJUROS", 335},  {"PLA_CONTAS_RECEBEMULTA", 333},
            {"PLA_CONTAS_PGTOJUROS", 330},    {"PLA_CONTAS_PGTOMULTA", 377},     {"PLA_CONTAS_DESC_RECEBIDO", 334},
            {"PLA_CONTAS_DESC_CONCEDIDO", 331}};
        for (const auto& [coluna, conta] : contas)
            copia.setValue(QLatin1String(coluna), conta);
        copia.setValue(QStringLiteral("PLA_CONTAS_TARIFA_CARTAO"), TCadEmpresaNova::ContaTarifaCartao(FConexao));
        copia.post();
        // Read after the post, so it is the key that the insert assigned.
        const int empresa = copia.field(QStringLiteral("EMPRESA")).asInteger();
        TSistemaMensagens::Sucesso(
            QStringLiteral("Cadastro foi realizado com sucesso.\rFoi feita uma cópia da atual empresa selecionada."
                           "\r\n\r\nNa próxima tela, selecione a nova empresa para efetuar as alterações que desejar."));
        return empresa;
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return 0;
    }
}

// Returns an empty string when no row is open, when no account is chosen (0 or less) or when the
// account belongs to this company. Otherwise it names the account; account 7 of another company
// gives "A conta 7 escolhida…".
QString TFrmConfigEmpresaLogica::AvisoContaPix() const
{
    if (!FQryParametros->isOpen())
        return QString();
    const int conta = FQryParametros->field(QStringLiteral("PIX_IDBANCO")).asInteger();
    const int empresa = FQryParametros->field(QStringLiteral("EMPRESA")).asInteger();
    if (conta <= 0 || TUtilitarios::ContaCorrenteDaEmpresa(conta, empresa))
        return QString();
    return QStringLiteral("A conta %1 escolhida para receber PIX não é desta empresa e não é usada: "
                          "escolha uma conta corrente desta empresa.")
        .arg(conta);
}

// Drops every terminal buffer and typed secret without posting and closes both queries. Until
// Abrir runs again, SegredoGravado returns false and AvisoContaPix returns an empty string.
void TFrmConfigEmpresaLogica::Cancelar()
{
    FTerminalAtual = nullptr;
    FTerminaisPorChave.clear();
    FTerminais.clear();
    FSegredosDigitados.clear();
    FQryParametros->close();
    FQryTerminal->close();
}
