#pragma once

// Folders and files of the fiscal engine: where documents, schemas and the services table live,
// whether documents are saved, and the rule that builds the folder of each saved file from a base
// folder and a sequence of levels (CNPJ, IE, model, date, literal).

#include <QList>
#include <QString>

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "platform/money/TDateTime.h"

class IniFile;
class TConfiguracoes;

// Levels of the saved files' folders.
enum class TTagOrdenacaoPath : std::uint8_t { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

// Folders of the documents received from the distribution service.
struct TDownloadConf
{
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf
{
public:
    explicit TArquivosConf(TConfiguracoes& AOwner);
    virtual ~TArquivosConf();
    TArquivosConf(const TArquivosConf&) = delete;
    TArquivosConf& operator=(const TArquivosConf&) = delete;

    // Trimmed, with a trailing "/"; with an engine, empty reads as the data root's "Docs/"
    // (and "Schemas/"), which is stored back.
    [[nodiscard]] QString PathSalvar() const;
    void setPathSalvar(const QString& v) { FPathSalvar = v; }
    // The folder the schemas are read from. The data root's "Schemas/" or "Schemas/NFe/" holding
    // no ".xsd" file reads as the package shipped with the program (ProgramFiles::nfeSchemas());
    // the INI keeps the folder as configured.
    [[nodiscard]] QString PathSchemas() const;
    void setPathSchemas(const QString& v) { FPathSchemas = v; }
    // With an engine, empty reads as the data root's ResourceName + ".ini".
    [[nodiscard]] QString IniServicos() const;
    void setIniServicos(const QString& v) { FIniServicos = v; }
    [[nodiscard]] bool Salvar() const { return FSalvar; }
    void setSalvar(bool v) { FSalvar = v; }
    [[nodiscard]] bool AdicionarLiteral() const { return FAdicionarLiteral; }
    void setAdicionarLiteral(bool v) { FAdicionarLiteral = v; }
    [[nodiscard]] bool SepararPorCNPJ() const { return FSepararPorCNPJ; }
    void setSepararPorCNPJ(bool v) { FSepararPorCNPJ = v; }
    [[nodiscard]] bool SepararPorIE() const { return FSepararPorIE; }
    void setSepararPorIE(bool v) { FSepararPorIE = v; }
    [[nodiscard]] bool SepararPorModelo() const { return FSepararPorModelo; }
    void setSepararPorModelo(bool v) { FSepararPorModelo = v; }
    [[nodiscard]] bool SepararPorAno() const { return FSepararPorAno; }
    void setSepararPorAno(bool v) { FSepararPorAno = v; }
    // Clearing it also clears SepararPorDia.
    [[nodiscard]] bool SepararPorMes() const { return FSepararPorMes; }
    void setSepararPorMes(bool v);
    // Setting it also sets SepararPorMes.
    [[nodiscard]] bool SepararPorDia() const { return FSepararPorDia; }
    void setSepararPorDia(bool v);
    // Order of the folder levels; filled from the flags by the first GetPath when empty.
    [[nodiscard]] QList<TTagOrdenacaoPath>& OrdenacaoPath() { return FOrdenacaoPath; }
    [[nodiscard]] const QList<TTagOrdenacaoPath>& OrdenacaoPath() const { return FOrdenacaoPath; }
    [[nodiscard]] TDownloadConf& DownloadDFe() { return FDownloadDFe; }
    [[nodiscard]] const TDownloadConf& DownloadDFe() const { return FDownloadDFe; }

    // The folder of a saved file, created with its parents: APath (else PathSalvar) followed by
    // the levels of OrdenacaoPath. Data 0 means now. Raises InputOutputError when the folder
    // cannot be created.
    virtual QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const QString& IE,
                            TDateTime Data, const QString& ModeloDescr = {});
    QString GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, TDateTime Data);
    QString GetPathDownloadEvento(TFisTipoEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                  const QString& IE, TDateTime Data);

    virtual void Assign(const TArquivosConf& Source);
    virtual void GravarIni(IniFile& AIni) const;
    virtual void LerIni(const IniFile& AIni);

protected:
    // folder + "/" + level (no "/" in front of an empty folder), and a created folder.
    [[nodiscard]] static QString comNivel(const QString& pasta, const QString& nivel);
    static QString criar(const QString& pasta);

    TConfiguracoes& FConfiguracoes;

private:
    QString comPadrao(QString& campo, const QString& padrao) const;
    QString pathSchemasConfigurada() const;

    mutable QString FPathSalvar;
    mutable QString FPathSchemas;
    mutable QString FIniServicos;
    bool FSalvar = true;
    bool FAdicionarLiteral = false;
    bool FSepararPorCNPJ = false;
    bool FSepararPorIE = false;
    bool FSepararPorModelo = false;
    bool FSepararPorAno = false;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
    QList<TTagOrdenacaoPath> FOrdenacaoPath;
    TDownloadConf FDownloadDFe;
};
