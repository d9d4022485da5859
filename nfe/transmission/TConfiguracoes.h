#pragma once

// Every setting of the fiscal engine, as a tree of groups (general, web services, certificate,
// folders and files, technical responsible) that can be assigned, saved to and read from an INI
// file as a whole. Many setters push their value into the owning engine's TDFeSSL.

#include <memory>

#include <QByteArray>
#include <QString>

class IniFile;
class TArquivosConf;
class TCertificadosConf;
class TDFeSSL;
class TFisDFe;
class TGeralConf;
class TRespTecConf;
class TWebServicesConf;

class TConfiguracoes
{
public:
    // The owner is the engine component, or none (then nothing is pushed anywhere).
    explicit TConfiguracoes(TFisDFe* Owner = nullptr);
    // As above, naming the engine's own INI section.
    TConfiguracoes(TFisDFe* Owner, const QString& SessaoIni);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    [[nodiscard]] TGeralConf& Geral() const { return *FGeral; }
    [[nodiscard]] TWebServicesConf& WebServices() const { return *FWebServices; }
    [[nodiscard]] TCertificadosConf& Certificados() const { return *FCertificados; }
    [[nodiscard]] TArquivosConf& Arquivos() const { return *FArquivos; }
    [[nodiscard]] TRespTecConf& RespTec() const { return *FRespTec; }

    [[nodiscard]] const QString& SessaoIni() const { return FSessaoIni; }
    // Key that scrambles the passwords written to an INI file; without one no password is written.
    [[nodiscard]] const QByteArray& ChaveCryptINI() const { return FChaveCryptINI; }
    void setChaveCryptINI(const QByteArray& v) { FChaveCryptINI = v; }

    [[nodiscard]] TFisDFe* Owner() const { return FOwner; }
    // The owner's signing and HTTPS object, or nullptr.
    [[nodiscard]] TDFeSSL* SSL() const;

    // Copies every group, through the setters.
    void Assign(const TConfiguracoes& Source);
    // Every group, in the order Geral, WebServices, Certificados, Arquivos, RespTec.
    void GravarIni(IniFile& AIni) const;
    void LerIni(const IniFile& AIni);
    // The services table from a file: its lines become WebServices.Params. Raises
    // EFisDFeException "Arquivo de Parâmetro não encontrado: " + the name.
    void LerParams(const QString& NomeArquivo);

protected:
    // The creation steps the NF-e configuration replaces (for Geral and Arquivos).
    using CriarGeral = std::unique_ptr<TGeralConf> (*)(TConfiguracoes&);
    using CriarArquivos = std::unique_ptr<TArquivosConf> (*)(TConfiguracoes&);
    TConfiguracoes(TFisDFe* Owner, const QString& SessaoIni, CriarGeral criarGeral, CriarArquivos criarArquivos);

private:
    TFisDFe* FOwner = nullptr;
    QString FSessaoIni;
    QByteArray FChaveCryptINI;
    std::unique_ptr<TGeralConf> FGeral;
    std::unique_ptr<TWebServicesConf> FWebServices;
    std::unique_ptr<TCertificadosConf> FCertificados;
    std::unique_ptr<TArquivosConf> FArquivos;
    std::unique_ptr<TRespTecConf> FRespTec;
};
