#pragma once

#include <utility>

// The rules of "Configuração e padronização do sistema" without a screen: the active company's
// CONFIG_EMPRESAS row and every CONFIG_TERMINAIS row held in edit buffers from opening to the
// save, the secrets kept out of every widget, the certificate check, the state-registration
// check, the save of the company and the terminals changed, all or nothing and column by column,
// and the copy of the company ("Cadastrar Empresa").
//
// The NF-e and NFC-e series and last numbers cannot be saved empty or negative (an empty one
// would stop the counter). The company's document (CNPJ, or CPF for 'FISICA') can be changed
// while the company has issued no fiscal document, so that a copy made by "Cadastrar Empresa"
// gets its own; once it has, the document is fixed.
//
// Nothing is written before Gravar but the copy. Gravar writes in one transaction only the
// columns that changed since opening (a counter another terminal advanced meanwhile is kept),
// then reloads the company session, registers the terminal again and applies the certificates
// to the NF-e data module (through its hook), in that order. Only an administrator may open the
// window or act; every act checks the session again.

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class EditBuffer;
class TFisNFe;

class TFrmConfigEmpresaLogica
{
public:
    explicit TFrmConfigEmpresaLogica(Connection& AConexao);
    ~TFrmConfigEmpresaLogica();
    TFrmConfigEmpresaLogica(const TFrmConfigEmpresaLogica&) = delete;
    TFrmConfigEmpresaLogica& operator=(const TFrmConfigEmpresaLogica&) = delete;

    // The enciphered columns; none is ever shown.
    static const QStringList ColunasSegredo;
    // The placeholder of a secret edit when a value is stored.
    static const QString TextoSegredoGravado;

    // The session user is an administrator; otherwise the refusal is shown.
    [[nodiscard]] static bool VerificarAdministrador();

    // FormShow: the company's row (QryParametros, put into edit at once) and the list of all
    // terminals by NOME; the first terminal selected. Raises DbError.
    void Abrir(int AEmpresa);
    [[nodiscard]] EditBuffer& QryParametros() { return *FQryParametros; }
    // Every terminal of every company by NOME (read-only list for the grid).
    [[nodiscard]] EditBuffer& QryTerminal() { return *FQryTerminal; }
    // The terminal selected in the list, in edit (nullptr without terminals). Its changes stay
    // in memory when another is selected.
    [[nodiscard]] EditBuffer* TerminalAtual() const { return FTerminalAtual; }
    // Selects the terminal of the list's row (opening its row the first time). Raises DbError.
    void SelecionarTerminal(int ALinha);

    // A non-empty value is stored in the column.
    [[nodiscard]] bool SegredoGravado(const QString& AColuna) const;
    // The secret typed in an edit of the window (empty: keep the stored one).
    void DefinirSegredoDigitado(const QString& AColuna, const QString& ATexto);
    // The typed certificate password, else the stored one deciphered.
    [[nodiscard]] QString SenhaCertificado() const;

    // The state registration against END_UF: empty passes; invalid shows the error
    // "Isncrição Estadua Invalida!" and gives False; valid is written back without punctuation.
    bool ValidarInscricaoEstadual();

    // "Verificar Data de Validade" without its empty-path step: loads the certificate of
    // NFE_CERTIFICADO_LOCAL with the password, on the window's own engine, and tells holder,
    // document, expiry and kind, or that it expired (by the program's clock), or the loader's
    // error. False when the password is missing ("Senha obrigatória!").
    bool VerificarCertificado();
    // The serial-number button: 'OPENSSL' only explains; any other kind sets the engine's
    // libraries and asks its picker, storing a serial number it returns.
    void LerNumeroSerie();
    [[nodiscard]] TFisNFe& FisNFe1() { return *FFisNFe1; }

    // The company of the window has issued no fiscal document (no sale row of it carries a
    // document number or an access key), so its document may be changed. Read by Abrir.
    [[nodiscard]] bool DocumentoEditavel() const { return FDocumentoEditavel; }
    // The company has issued a fiscal document. Raises DbError.
    [[nodiscard]] static bool EmitiuDocumentos(Connection& AConexao, int AEmpresa);
    // The series, the last numbers, the Simples Nacional credit rate (empty, or 0 to 100) and the
    // document: the first refusal's text and column (ACampo), or "" when all pass. A changed document is written back formatted.
    [[nodiscard]] QString ValidarNumeracaoEDocumento(QString* ACampo = nullptr);
    // The column of the last refusal of Gravar's checks ("" when none).
    [[nodiscard]] const QString& CampoRecusado() const { return FCampoRecusado; }

    // "&Gravar e Sair" after the registration check: the numbering and document checks (a
    // refusal is shown and nothing is written), secrets, the write, the session reload, the
    // terminal registration, the certificates. False (with the message shown and every buffer
    // as before) when refused or when the write failed.
    bool Gravar();
    // "Cadastrar Empresa": asks, then adds the copy and tells. Returns the new EMPRESA (0 when
    // declined or failed).
    int CadastrarEmpresa();
    // Empty, or the notice that the stored PIX account belongs to another company and is not used.
    [[nodiscard]] QString AvisoContaPix() const;
    // "&Cancelar e Sair": drops every change.
    void Cancelar();

private:
    struct Retrato
    {
        EditBuffer* Buffer = nullptr;
        QHash<QString, QVariant> Valores;
    };
    void GravarSegredos(EditBuffer& ABuffer);
    void Restaurar(const std::vector<Retrato>& ARetratos);
    // The last number and series (-1 for none) as typed: NFC-e's or NF-e's.
    [[nodiscard]] std::pair<qlonglong, int> NumeracaoNFCe() const;
    [[nodiscard]] std::pair<qlonglong, int> NumeracaoNFe() const;
    // Inside the save's transaction, when a last number or its series changed: that numbering
    // locked and the number refused below the highest one used in the series
    // (TNumeracaoNFCe::RecusaUltimo, TNumeracaoNFe::RecusaUltimo). Empty when accepted; else the
    // refusal, with the column refused in ACampo.
    [[nodiscard]] QString ConferirNumeracao(QString& ACampo);

    Connection& FConexao;
    std::unique_ptr<EditBuffer> FQryParametros;
    std::unique_ptr<EditBuffer> FQryTerminal;
    // One buffer per terminal opened, by (EMPRESA, NOME) of the list.
    std::vector<std::unique_ptr<EditBuffer>> FTerminais;
    QHash<QString, EditBuffer*> FTerminaisPorChave;
    EditBuffer* FTerminalAtual = nullptr;
    QHash<QString, QString> FSegredosDigitados;
    std::unique_ptr<TFisNFe> FFisNFe1;
    bool FDocumentoEditavel = false;
    QString FDocumentoOriginal;
    std::pair<qlonglong, int> FNumeracaoOriginal{0, -1};
    std::pair<qlonglong, int> FNumeracaoNFeOriginal{0, -1};
    QString FCampoRecusado;
};
