-- Tables of a new campaign file. Run once in an empty database when a campaign is first saved.

create table Campaigns (
  UID varchar(38),
  Status integer default 0,
  Fecha datetime,
  Fecha_Enviado datetime,
  Nombre_Campaign varchar(255),
  Asunto varchar(255),
  Cuerpo text,
  ReplyTo varchar(255),
  Ejecutivos integer default 0,
  Base varchar(255),
  Adjuntos text
);

create table Correos (
  Tipo_Mail integer default 0,
  Titulo varchar(20),
  Nombre varchar(50),
  Apellido varchar(50),
  Correo varchar(255),
  Puesto varchar(50),
  Status integer default 0,
  Giro varchar(255),
  Razon_Social varchar(255),
  Razon_Comercial varchar(200),
  Error boolean,
  FechaEnvio datetime,
  Mensaje text,
  Enviado_Desde varchar(255),
  TipoError varchar(255)
);

create index Correos_Status on Correos (Status);
